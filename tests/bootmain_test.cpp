// What start-up relies on from the platform library: once the timer part is
// shut down again right after SDL_Init, the clock still runs, waits still
// wait, input still arrives, and no thread of the timer is left.
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include "input.h"

namespace {

int Threads()
{
    DIR *d = opendir("/proc/self/task");
    if (!d) {
        return -1;
    }
    int n = 0;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') {
            n++;
        }
    }
    closedir(d);
    return n;
}

bool ClassicSdl()
{
    // sdl12-compat reports 1.2.50 and later; it has no timer thread to stop.
    return SDL_Linked_Version()->patch < 50;
}

TEST(BootPlatform, ClockAndWaitWorkWithoutTheTimerPart)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK))
        << SDL_GetError();
    const int with_timer = Threads();
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_TIMER));
    EXPECT_NE(0u, SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_NE(0u, SDL_WasInit(SDL_INIT_JOYSTICK));
    // The joined thread can linger in /proc for a moment after the join
    // returns (seen under qemu-user on a loaded machine), so give it a second.
    int without = Threads();
    for (int i = 0; ClassicSdl() && without != with_timer - 1 && i < 100; i++) {
        SDL_Delay(10);
        without = Threads();
    }
    if (ClassicSdl()) {
        EXPECT_EQ(with_timer - 1, without) << "the timer thread is still there";
    } else {
        EXPECT_LE(without, with_timer);
    }

    // The frame loop's pacing: the clock moves on, and a wait lasts at least
    // as long as asked, several times over.
    for (int i = 0; i < 3; i++) {
        const Uint32 before = SDL_GetTicks();
        SDL_Delay(20);
        const Uint32 after = SDL_GetTicks();
        EXPECT_GE(after - before, 20u) << i;
    }

    // Input still polls, and a pushed key still arrives.
    InputInit();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    InputPoll();
    EXPECT_NE(0, InputExit());
    InputFree();

    // A second start and the shut-down of everything still work.
    EXPECT_EQ(0, SDL_InitSubSystem(SDL_INIT_TIMER));
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    SDL_Quit();
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
}

} // namespace
