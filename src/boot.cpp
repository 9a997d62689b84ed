// Start-up and shut-down of the whole program, in one fixed order.
#include "boot.h"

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

const char *WindowName = "Brushwag - Mofuri no Puzzle";

#if defined(__GLIBC__)
// Blocks of this size and up get maps of their own (see Boot_Start).
constexpr int MapThreshold = 128 * 1024; // bytes
#endif

bool Boot_Start(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks)
{
#if defined(__GLIBC__)
    // Pictures, their encoded pieces and the sound chunks are large blocks,
    // freed and made again at every change of picture. With the threshold
    // fixed they keep maps of their own that go back to the system when
    // freed; the allocator's moving threshold would leave them as heap.
    mallopt(M_MMAP_THRESHOLD, MapThreshold);
#endif
#if !(defined(EARLY_PROFILE) && EARLY_PROFILE)
    SettingsFromEnvironment();
#endif
    // Timer, audio, video and joystick.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        Debugger("SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    // The game reads the clock and waits through SDL_GetTicks and SDL_Delay
    // alone, and neither needs the timer part: SDL 1.2 would otherwise keep a
    // thread waking every millisecond for timers that nothing sets.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    InputInit();
    SoundInit();
    Boot_StartGame(screen, game, loop, hooks);
    return true;
}

void Boot_StartGame(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks)
{
    *screen = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    TGameScreen_SetWMName(*screen, WindowName);
    if (loop) {
        FrameLoop_Start(loop, *hooks, *screen);
    }
    std::srand(1);
    InputJoyKeySwap(0);
    if (game) {
        *game = TGameMain_Create(*screen);
    }
}

void Boot_StopGame(TGameScreen **screen, TGameMain **game)
{
    if (game) {
        TGameMain_Destroy(*game);
        *game = nullptr;
    }
    TGameScreen_Destroy(*screen);
    *screen = nullptr;
}

void Boot_Stop(TGameScreen **screen, TGameMain **game)
{
    Boot_StopGame(screen, game);
    SoundFree();
    InputFree();
    SDL_Quit();
}
