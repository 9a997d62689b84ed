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
    NextTickDue = loop->hooks.ticks();
    emscripten_set_main_loop_arg(WebFrame, loop, 0, 0);
}

// A quit closes the game as it does at home, short of the sound device and
// the platform library, which the page keeps for a new start: the browser
// would not open sound again without a fresh press.
void WebGameEnd()
{
    emscripten_cancel_main_loop();
    Boot_Suspend(&scr, &gamemain);
    emscripten_run_script("if (Module.onGameEnd) Module.onGameEnd();");
}

void WebFrame(void *arg)
{
    auto *loop = static_cast<FrameLoop *>(arg);
    const Uint32 now = loop->hooks.ticks();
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
    // After a loading step the frame's time budget starts again when the
    // load ended, and the run ended there, even if that was its last tick.
    const auto budget = static_cast<Uint32>(loop->NowTiming - loop->WorkTime);
    if (loop->FrameCounter - before < ticks || budget != now) {
        // Its time is not caught up: the next tick is due a tick after it.
        NextTickDue = budget + FrameTime;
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
    const FrameHooks hooks = WebLoop.hooks; // the start clears the loop
    Boot_Resume(&scr, &gamemain, &WebLoop, &hooks);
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

// The frame function on a clock and a game of the test's own, called as the
// browser would call it (only in the stepping run, which has no loop of its
// own): the tick numbered LoadAt is a loading step that takes LoadMs.
namespace {

FrameLoop TestLoop;
Uint32 TestNow;
int TestLoadAt;
int TestLoadMs;
int TestDraws;

Uint32 TestTicks()
{
    return TestNow;
}

void TestPoll() {}

int TestGame(TGameMain *, int counter)
{
    if (counter != TestLoadAt) {
        return 1;
    }
    TestNow += static_cast<Uint32>(TestLoadMs);
    return 0;
}

void TestRefresh(TGameScreen *)
{
    TestDraws++;
}

int TestQuit()
{
    return 0;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void brushwag_test_clock_start(unsigned now, int load_at, int load_ms)
{
    TestNow = now;
    TestLoadAt = load_at;
    TestLoadMs = load_ms;
    const FrameHooks hooks = {TestTicks, WebDelay, TestPoll, TestGame, TestRefresh, TestQuit};
    FrameLoop_Start(&TestLoop, hooks, nullptr);
    NextTickDue = now;
}

// One display callback at `now`: the ticks it ran times 10, plus its drawings.
extern "C" EMSCRIPTEN_KEEPALIVE int brushwag_test_clock_frame(unsigned now)
{
    TestNow = now;
    const int ticks = TestLoop.FrameCounter;
    const int draws = TestDraws;
    WebFrame(&TestLoop);
    return (TestLoop.FrameCounter - ticks) * 10 + TestDraws - draws;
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
    WebLoopStart(&loop);
#else
    FrameLoop_Run(&loop, gamemain);
    // TGameMain_Destroy, TGameScreen_Destroy, SoundFree, InputFree, SDL_Quit.
    Boot_Stop(&scr, &gamemain);
#endif
    return 0;
}
