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

TGameScreen *scr;
TGameMain *gamemain;
const char *WindowName = "Brushwag - Mofuri no Puzzle";

int main(int, char **)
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

    const FrameHooks hooks = {SDL_GetTicks, SDL_Delay, InputPoll, TGameMain_Poll, TGameScreen_RefreshScreen,
                              InputExit};
    FrameLoop loop;
    FrameLoop_Start(&loop, hooks, scr);
    std::srand(1);
    InputJoyKeySwap(0);
    gamemain = TGameMain_Create(scr);
    FrameLoop_Run(&loop, gamemain);

    TGameMain_Destroy(gamemain);
    TGameScreen_Destroy(scr);
    SoundFree();
    InputFree();
    SDL_Quit();
    return 0;
}
