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
// The browser owns the loop: it calls WebFrame once per display refresh, at
// whatever rate the display has, and a wait may not block there. So the page
// keeps the ticks' own schedule, one due every 16 ms: each call runs the
// ticks that came due since the last (seven at most, as a drawn frame at home
// runs at most), then draws once; a call with no tick due draws nothing.
namespace {

FrameLoop WebLoop;
Uint32 NextTickDue; // ms: when the next tick is due

// The frame loop's own wait has no place in a page: the schedule does it.
void WebDelay(Uint32) {}

void WebFrame(void *arg);

// The game's first tick is due at once, and the browser calls from now on.
void WebLoopStart(FrameLoop *loop)
{
    loop->game = gamemain;
    NextTickDue = SDL_GetTicks();
    emscripten_set_main_loop_arg(WebFrame, loop, 0, 0);
}

// A quit closes the game as it does at home, short of the sound device and
// the platform library, which the page keeps for a new start: the browser
// would not open sound again without a fresh press.
void WebGameEnd()
{
    emscripten_cancel_main_loop();
    TGameMain_Destroy(gamemain);
    gamemain = nullptr;
    TGameScreen_Destroy(scr);
    scr = nullptr;
    SoundMusicStop();
    SoundSEStop();
    InputFree();
    emscripten_run_script("if (Module.onGameEnd) Module.onGameEnd();");
}

void WebFrame(void *arg)
{
    auto *loop = static_cast<FrameLoop *>(arg);
    const Uint32 now = SDL_GetTicks();
    const auto late = static_cast<Sint32>(now - NextTickDue);
    if (late < 0) {
        return;
    }
    // A page that fell further behind (a hidden tab, a slow machine) runs its
    // seven ticks and lets the rest go, as the game slows down at home.
    const int due = late / FrameTime + 1;
    const int ticks = due > FrameSkipMax + 1 ? FrameSkipMax + 1 : due;
    const int before = loop->FrameCounter;
    loop->FrameSkip = ticks - 1;
    loop->BeforeTiming = static_cast<int>(now);
    FrameLoop_Frame(loop);
    if (loop->FrameCounter - before < ticks) {
        // The run ended early after a loading step: its time is not caught
        // up, and the next tick is due a tick after the load ended.
        NextTickDue = static_cast<Uint32>(loop->NowTiming - loop->WorkTime) + FrameTime;
    } else if (due > ticks) {
        NextTickDue = now + FrameTime - static_cast<Uint32>(late % FrameTime);
    } else {
        NextTickDue += static_cast<Uint32>(ticks * FrameTime);
    }
    if (loop->endflag != 0) {
        WebGameEnd();
    }
}

} // namespace

// The page starts the game again after a quit, with the start-up of main.
extern "C" EMSCRIPTEN_KEEPALIVE void brushwag_restart()
{
    if (scr) {
        return; // still running
    }
    InputInit();
    scr = TGameScreen_Create(320, 240, 32);
    TGameScreen_SetWMName(scr, WindowName);
    const FrameHooks hooks = WebLoop.hooks; // the start clears the loop
    FrameLoop_Start(&WebLoop, hooks, scr);
    std::srand(1);
    InputJoyKeySwap(0);
    gamemain = TGameMain_Create(scr);
    WebLoopStart(&WebLoop);
}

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
    WebLoopStart(&loop);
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
