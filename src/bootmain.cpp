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
#include "web_platform.h"

TGameScreen *scr;
TGameMain *gamemain;

int main(int argc, char **argv)
{
    // Kept past main's return: a page's loop runs on from the browser's.
    static FrameLoop loop;
    const FrameHooks hooks = {SDL_GetTicks,   WebPage ? WebDelay : SDL_Delay, InputPoll,
                              TGameMain_Poll, TGameScreen_RefreshScreen,      InputExit};
    // SDL_Init, InputInit, SoundInit, the screen, the frame loop's clock,
    // srand(1), InputJoyKeySwap(0) and TGameMain_Create, in this order.
    if (!Boot_Start(&scr, &gamemain, &loop, &hooks)) {
        std::exit(-1);
    }
    if (WebPage) {
        WebLoopStart(&loop, &scr, &gamemain, argc, argv);
        return 0;
    }
    FrameLoop_Run(&loop, gamemain);
    // TGameMain_Destroy, TGameScreen_Destroy, SoundFree, InputFree, SDL_Quit.
    Boot_Stop(&scr, &gamemain);
    return 0;
}
