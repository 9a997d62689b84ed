// The program's entry: start-up in a fixed order, the frame loop, and
// shut-down in the reverse order.
#include <SDL.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common.h"
#include "debug.h"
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
const char *WindowName = "Brushwag - Mofuri no Puzzle";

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
#if defined(__GLIBC__)
    // Pictures, their encoded pieces and the sound chunks are large blocks,
    // freed and made again at every change of picture. With the threshold
    // fixed they keep maps of their own that go back to the system when
    // freed; the allocator's moving threshold would leave them as heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#if !(defined(EARLY_PROFILE) && EARLY_PROFILE)
    SettingsFromEnvironment();
#endif
    // Timer, audio, video and joystick.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        Debugger("SDL_Init failed: %s\n", SDL_GetError());
        std::exit(-1);
    }
    // The game reads the clock and waits through SDL_GetTicks and SDL_Delay
    // alone, and neither needs the timer part: SDL 1.2 would otherwise keep a
    // thread waking every millisecond for timers that nothing sets.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    InputInit();
    SoundInit();
    scr = TGameScreen_Create(320, 240, 32);
    TGameScreen_SetWMName(scr, WindowName);

#ifdef __EMSCRIPTEN__
    void (*const wait)(Uint32) = WebDelay;
    FrameLoop &loop = WebLoop;
#else
    void (*const wait)(Uint32) = SDL_Delay;
    FrameLoop loop;
#endif
    const FrameHooks hooks = {SDL_GetTicks, wait, InputPoll, TGameMain_Poll, TGameScreen_RefreshScreen,
                              InputExit};
    FrameLoop_Start(&loop, hooks, scr);
    std::srand(1);
    InputJoyKeySwap(0);
    gamemain = TGameMain_Create(scr);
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

    TGameMain_Destroy(gamemain);
    TGameScreen_Destroy(scr);
    SoundFree();
    InputFree();
    SDL_Quit();
#endif
    return 0;
}
