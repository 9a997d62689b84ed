// The page's side of the platform seam (web_platform.h): the browser's own
// frame loop with the page's restart and close, its console, and its
// decoders for the checked bytes. At home only the calls that do nothing are
// built, and nothing asks for the page's decoders there.
#include "web_platform.h"

// A page's own schedule does the waiting; at home this is never called.
void WebDelay(Uint32) {}

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <emscripten.h>

#include "boot.h"
#include "datafile.h"
#include "frameloop.h"

// The browser owns the loop: it calls WebFrame once per display refresh, at
// whatever rate the display has, and a wait may not block there. So the page
// keeps the ticks' own schedule, one due every 16 ms: each call runs the
// ticks that came due since the last (seven at most, as a drawn frame at home
// runs at most), then draws once; a call with no tick due draws nothing.
namespace {

FrameLoop *WebLoop;      // main's
TGameScreen **WebScreen; // main's scr
TGameMain **WebGame;     // main's gamemain
Uint32 NextTickDue;      // ms: when the next tick is due

void WebFrame(void *arg);

// The game's first tick is due at once, and the browser calls from now on.
void WebLoopRun(FrameLoop *loop)
{
    loop->game = *WebGame;
    NextTickDue = loop->hooks.ticks();
    emscripten_set_main_loop_arg(WebFrame, loop, 0, 0);
}

// A quit closes the game as it does at home, short of the sound device and
// the platform library, which the page keeps for a new start: the browser
// would not open sound again without a fresh press.
void WebGameEnd()
{
    emscripten_cancel_main_loop();
    Boot_Suspend(WebScreen, WebGame);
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

#ifdef BRUSHWAG_WEB_TEST
// The test build can be driven tick by tick from the page instead.
bool WebTestStepping(int argc, char **argv);
#endif

void WebLoopStart(FrameLoop *loop, TGameScreen **screen, TGameMain **game, [[maybe_unused]] int argc,
                  [[maybe_unused]] char **argv)
{
    WebLoop = loop;
    WebScreen = screen;
    WebGame = game;
    loop->game = *game;
#ifdef BRUSHWAG_WEB_TEST
    if (WebTestStepping(argc, argv)) {
        return;
    }
#endif
    WebLoopRun(loop);
}

// The page starts the game again after a quit, with the start-up of main.
extern "C" EMSCRIPTEN_KEEPALIVE void brushwag_restart()
{
    if (!WebLoop || *WebScreen) {
        return; // not started, or still running
    }
    const FrameHooks hooks = WebLoop->hooks; // the start clears the loop
    Boot_Resume(WebScreen, WebGame, WebLoop, &hooks);
    WebLoopRun(WebLoop);
}

void WebLog(const char *line)
{
    emscripten_log(EM_LOG_CONSOLE, "%s", line);
}

SDL_Surface *WebDecodePicture(const DataFile &file, DataRefusal *why)
{
    // The reader is freed by the decoder (freesrc 1); the pixels are copied.
    SDL_Surface *plane = IMG_Load_RW(SDL_RWFromConstMem(file.data, static_cast<int>(file.size)), 1);
    if (!plane) {
        DataRefusal_Say(why, "the decoder refused it: %s", SDL_GetError());
    }
    return plane;
}

_Mix_Music *WebLoadMusic(const char *name, DataRefusal *why)
{
    DataFile file{};
    if (!DataFile_Load(name, DataKind::MusicOgg, &file, why)) {
        return nullptr;
    }
    // The mixer takes a copy of the bytes at once and frees no reader itself.
    SDL_RWops *rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    Mix_Music *music = Mix_LoadMUS_RW(rw);
    SDL_FreeRW(rw);
    DataFile_Free(&file);
    if (!music) {
        DataRefusal_Say(why, "the mixer refused it: %s", Mix_GetError());
    }
    return music;
}

#ifdef BRUSHWAG_WEB_TEST
// Ticks run by the browser's loop, for the test of its pace.
extern "C" EMSCRIPTEN_KEEPALIVE int brushwag_test_ticks()
{
    return WebLoop ? WebLoop->FrameCounter : 0;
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
#else

void WebLog(const char *) {}

void WebLoopStart(FrameLoop *, TGameScreen **, TGameMain **, int, char **) {}

#endif
