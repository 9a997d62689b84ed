// The program's entry: start-up in a fixed order, the frame loop, and
// shut-down in the reverse order.
#include <SDL.h>

#include <cstdlib>

#include "boot.h"
#include "frameloop.h"
#include "gamemain.h"
#include "grp_screen.h"
#include "input.h"
#include "sound.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

TGameScreen *scr;
TGameMain *gamemain;

#ifdef __EMSCRIPTEN__
// The browser owns the loop: it calls WebFrame once per display refresh, and
// a wait may not block there. So the wait the frame loop asks for becomes the
// time before which the next call does nothing, and the frame's time budget
// starts when that call comes, as it does after SDL_Delay returns at home.
namespace {

FrameLoop WebLoop;
Uint32 NextFrameDue;

void WebDelay(Uint32 ms)
{
    NextFrameDue = SDL_GetTicks() + ms;
}

void WebFrame(void *arg)
{
    auto *loop = static_cast<FrameLoop *>(arg);
    if (static_cast<Sint32>(SDL_GetTicks() - NextFrameDue) < 0) {
        return;
    }
    loop->BeforeTiming = static_cast<int>(SDL_GetTicks());
    FrameLoop_Frame(loop);
    if (loop->endflag != 0) {
        // Quitting ends the game's frames and sound; the page stays.
        emscripten_cancel_main_loop();
        SoundFree();
        emscripten_run_script("if (Module.onGameEnd) Module.onGameEnd();");
    }
}

} // namespace

#ifdef BRUSHWAG_WEB_TEST
// The test build can be driven tick by tick from the page instead.
bool WebTestStepping(int argc, char **argv);

// Ticks run by the browser's loop, for the test of its pace.
extern "C" EMSCRIPTEN_KEEPALIVE int brushwag_test_ticks()
{
    return WebLoop.FrameCounter;
}
#endif
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char **argv)
{
#ifdef __EMSCRIPTEN__
    void (*const wait)(Uint32) = WebDelay;
    FrameLoop &loop = WebLoop;
#else
    void (*const wait)(Uint32) = SDL_Delay;
    FrameLoop loop;
#endif
    const FrameHooks hooks = {SDL_GetTicks, wait, InputPoll, TGameMain_Poll, TGameScreen_RefreshScreen,
                              InputExit};
    // SDL_Init, InputInit, SoundInit, the screen, the frame loop's clock,
    // srand(1), InputJoyKeySwap(0) and TGameMain_Create, in this order.
    if (!Boot_Start(&scr, &gamemain, &loop, &hooks)) {
        std::exit(-1);
    }
#ifdef __EMSCRIPTEN__
    loop.game = gamemain;
#ifdef BRUSHWAG_WEB_TEST
    if (WebTestStepping(argc, argv)) {
        return 0;
    }
#endif
    emscripten_set_main_loop_arg(WebFrame, &loop, 0, 1);
#else
    FrameLoop_Run(&loop, gamemain);
    // TGameMain_Destroy, TGameScreen_Destroy, SoundFree, InputFree, SDL_Quit.
    Boot_Stop(&scr, &gamemain);
#endif
    return 0;
}
