// The one start-up and shut-down that the game, the benchmarks and the test
// harnesses share: it leaves the players' program (no timer part, seed 1,
// the game flow at its first step) and takes all of it down again.
#include "boot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common.h"
#include "frameloop.h"
#include "gamemain.h"
#include "grp_screen.h"
#include "input.h"

namespace {

uint32_t FixedTicks()
{
    return 1234;
}
void NoDelay(uint32_t) {}
void NoPoll() {}
void NoRefresh(TGameScreen *) {}
int NoQuit()
{
    return 0;
}

TEST(Boot, StartsThePlayersProgramAndStopsAllOfIt)
{
    struct Case {
        const char *name;
        bool game;
    };
    const Case cases[] = {{"whole program", true}, {"up to the game flow", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGameScreen *scr = nullptr;
        TGameMain *gm = nullptr;
        FrameLoop loop{};
        const FrameHooks hooks = {FixedTicks, NoDelay, NoPoll, TGameMain_Poll, NoRefresh, NoQuit};
        ASSERT_TRUE(Boot_Start(&scr, c.game ? &gm : nullptr, &loop, &hooks));
        const int first = std::rand();

        // No timer thread, as players run it; the rest of the platform is up.
        EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_TIMER));
        EXPECT_NE(0u, SDL_WasInit(SDL_INIT_VIDEO));
        EXPECT_NE(0u, SDL_WasInit(SDL_INIT_AUDIO));
        EXPECT_NE(0u, SDL_WasInit(SDL_INIT_JOYSTICK));
        ASSERT_NE(nullptr, scr);
        EXPECT_EQ(320, scr->Width);
        EXPECT_EQ(240, scr->Height);
        EXPECT_EQ(InputQuitPending, scr->Texture->quit_pending) << "a quit cuts a picture's load short";
        // The frame loop's first time budget starts on the loop's own clock.
        EXPECT_EQ(1234, loop.BeforeTiming);
        EXPECT_EQ(scr, loop.screen);
        if (c.game) {
            ASSERT_NE(nullptr, gm);
            EXPECT_EQ(TitleInit, gm->step);
            EXPECT_EQ(scr, gm->screen);
        } else {
            EXPECT_EQ(nullptr, gm);
        }
        std::srand(1);
        EXPECT_EQ(std::rand(), first) << "start-up seeds the generator with 1";

        Boot_Stop(&scr, c.game ? &gm : nullptr);
        EXPECT_EQ(nullptr, scr);
        EXPECT_EQ(nullptr, gm);
        EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
    }
}

// The page's quit and its new start: everything of the game goes and comes
// back as at a first start, while the platform library and the sound device
// stay open.
TEST(Boot, SuspendKeepsThePlatformAndResumeStartsTheGameAgain)
{
    TGameScreen *scr = nullptr;
    TGameMain *gm = nullptr;
    FrameLoop loop{};
    const FrameHooks hooks = {FixedTicks, NoDelay, NoPoll, TGameMain_Poll, NoRefresh, NoQuit};
    ASSERT_TRUE(Boot_Start(&scr, &gm, &loop, &hooks));
    TGameMain_Poll(gm, 1);
    InputJoyKeySwap(1);
    std::srand(7);

    Boot_Suspend(&scr, &gm);
    EXPECT_EQ(nullptr, scr);
    EXPECT_EQ(nullptr, gm);
    EXPECT_NE(0u, SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_NE(0u, SDL_WasInit(SDL_INIT_AUDIO));

    loop.FrameCounter = 99;
    Boot_Resume(&scr, &gm, &loop, &hooks);
    const int first = std::rand();
    ASSERT_NE(nullptr, scr);
    ASSERT_NE(nullptr, gm);
    EXPECT_EQ(TitleInit, gm->step);
    EXPECT_EQ(scr, gm->screen);
    EXPECT_EQ(scr, loop.screen);
    EXPECT_EQ(0, loop.FrameCounter);
    EXPECT_EQ(0, GpKeySwap) << "the standard button layout again";
    std::srand(1);
    EXPECT_EQ(std::rand(), first) << "a new start seeds the generator with 1 again";

    Boot_Stop(&scr, &gm);
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
}

TEST(Boot, PlatformFailureIsLoggedAndStartsNothing)
{
    const char *before = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    setenv("BRUSHWAG_DEBUG", "1", 1);
    TGameScreen *scr = nullptr;
    TGameMain *gm = nullptr;
    const bool started = Boot_Start(&scr, &gm, nullptr, nullptr);
    const Uint32 left = SDL_WasInit(SDL_INIT_EVERYTHING);
    unsetenv("BRUSHWAG_DEBUG");
    sys_debug = 0;
    if (before) {
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }

    EXPECT_FALSE(started);
    EXPECT_EQ(0u, left) << "no part of the platform library is left running";
    EXPECT_EQ(nullptr, scr);
    EXPECT_EQ(nullptr, gm);
    std::ifstream in("debug.log");
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_EQ(0u, log.str().rfind("SDL_Init failed: ", 0)) << log.str();
}

} // namespace
