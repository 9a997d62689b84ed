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

// The screen up to the game flow object: the tail of every start.
static void StartGame(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks)
{
    *screen = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    TGameScreen_SetWMName(*screen, WindowName);
    // A quit while a picture loads cuts the load short.
    TGameTexture_SetQuitCheck(*screen ? (*screen)->Texture : nullptr, InputQuitPending);
    if (loop) {
        FrameLoop_Start(loop, *hooks, *screen);
    }
    std::srand(1);
    InputJoyKeySwap(0);
    if (game) {
        *game = TGameMain_Create(*screen);
    }
}

// The head of every shut-down.
static void StopGame(TGameScreen **screen, TGameMain **game)
{
    if (game) {
        TGameMain_Destroy(*game);
        *game = nullptr;
    }
    TGameScreen_Destroy(*screen);
    *screen = nullptr;
}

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
        // Whatever came up before the failing part (SDL 1.2 starts its
        // timer first) is not left running for the caller.
        SDL_Quit();
        return false;
    }
    // The game reads the clock and waits through SDL_GetTicks and SDL_Delay
    // alone, and neither needs the timer part: SDL 1.2 would otherwise keep a
    // thread waking every millisecond for timers that nothing sets.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    InputInit();
    SoundInit();
    StartGame(screen, game, loop, hooks);
    return true;
}

void Boot_Stop(TGameScreen **screen, TGameMain **game)
{
    StopGame(screen, game);
    SoundFree();
    InputFree();
    SDL_Quit();
}

void Boot_Suspend(TGameScreen **screen, TGameMain **game)
{
    StopGame(screen, game);
    SoundMusicStop();
    SoundSEStop();
    InputFree();
}

void Boot_Resume(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks)
{
    InputInit();
    StartGame(screen, game, loop, hooks);
}
