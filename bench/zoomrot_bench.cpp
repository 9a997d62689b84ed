// Draws a 64x64 piece scaled 1.5 and turned 30 degrees through
// RenderZoomRot, N times, on the dummy video driver; bench/run.sh
// divides the instructions by the pixels of the temporary square.
//
//   zoomrot_bench COUNT [converted|rgba]
//   converted: the texture in the screen's format, as the game loads them
//   rgba:      red in the low byte with an alpha channel, as loaded unconverted
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grp_screen.h"

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    const bool rgba = argc > 2 && std::strcmp(argv[2], "rgba") == 0;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    TGameScreen *scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    if (!scr || !scr->Screen) {
        return 1;
    }
    SDL_Surface *tex =
        rgba ? SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u)
             : SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            SDL_Rect rc = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(
                tex, &rc,
                SDL_MapRGBA(tex->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 4), 128, 255));
        }
    }
    TGameSprite *s = TGameScreen_GetSprite(scr, 0);
    TGameSprite_Show(s, tex, 128, 88, 64, 64, 0, 0);
    s->zoomx = 1.5f;
    s->zoomy = 1.5f;
    s->rotation_z = 30.0f;
    const int side = (static_cast<int>(1.5 * 1448.0) * 64) >> 10;
    std::printf("square side %d\n", side);
    for (int i = 0; i < count; i++) {
        RenderZoomRot(scr, s);
    }
    s->DispSw = 0;
    SDL_FreeSurface(tex);
    TGameScreen_Destroy(scr);
    SDL_Quit();
    return 0;
}
