// Cost of one busy frame of the puzzle display, with the game's own art: a
// full field with erasing blocks, the cursor holding, every sparkle slot
// live. bench/run.sh counts two lengths and divides by the extra frames:
// the display update alone is TPuzzleDisp_DispField, the whole frame is
// bench_disp_frame (display update plus TGameScreen_RefreshScreen).
//
//   disp_bench FRAMES GFX_DIR     GFX_DIR holds trial_parts_320.png and chara01_1.png
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "grp_screen.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "sheet_map.h"

namespace {

void Key(TGameScreen *scr, int slot, int r, int g, int b)
{
    SDL_Surface *pic = TGameScreen_GetTexture(scr, slot);
    if (pic) {
        SDL_SetColorKey(
            pic, SDL_SRCCOLORKEY,
            SDL_MapRGB(pic->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
    }
}

// Every cell full; a few blocks erasing at staggered timers (some reach 3
// and burst inside the measured call), some moving.
void LayBusyField(TPuzzleBase *b)
{
    TPuzzleBase_GameInit(b, 1);
    for (int i = 0; i < FieldCells; i++) {
        Block *bl = &b->Item[i];
        *bl = Block{};
        bl->Color = 1 + (i * 3 + i / 8) % 7;
        b->Field[i] = bl;
    }
    b->Item[20].SwapOffsetX = 12;
    b->Item[33].PopupOffset = 6;
    b->Item[50].DropOffset = 12;
    b->UA.X = 3;
    b->UA.Y = 5;
    b->UA.HaveBlock = 1;
    b->NextTimer = 40;
    b->Score = 12345678;
    b->EraseBlock = 4321;
    b->Level = 17;
}

void StepState(TPuzzleDisp *d, int frame)
{
    TPuzzleBase *b = d->super;
    for (int k = 0; k < 8; k++) {
        b->Item[40 + k].LineTimer = 15 - (frame + k) % 15;
    }
    b->NextTimer = 47 - frame % 48;
    // Keep every slot live, as in the busiest moments of play.
    for (int n = 0; n < KiraMax; n++) {
        TPuzzleDisp_KiraRequest(d, 60 + n, 100, 60);
    }
}

} // namespace

extern "C" __attribute__((noinline)) void bench_disp_frame(TPuzzleDisp *d, TGameScreen *scr)
{
    TPuzzleDisp_DispField(d);
    TGameScreen_RefreshScreen(scr);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: disp_bench FRAMES GFX_DIR\n");
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    const std::string gfx = argv[2];
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    TGameScreen *scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    if (!scr || !scr->Screen) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    const std::string parts = gfx + "/trial_parts_320.png";
    const std::string chara = gfx + "/chara01_1.png";
    TGameScreen_LoadTexture(scr, 2, parts.c_str());
    TGameScreen_LoadTexture(scr, 8, chara.c_str());
    if (!TGameScreen_GetTexture(scr, 2) || !TGameScreen_GetTexture(scr, 8)) {
        std::fprintf(stderr, "disp_bench: %s or %s did not load\n", parts.c_str(), chara.c_str());
        return 1;
    }
    Key(scr, 2, PartsKeyR, PartsKeyG, PartsKeyB);
    Key(scr, 8, CharaKeyR, CharaKeyG, CharaKeyB);
    srand(1);
    TPuzzleDisp *d = TPuzzleDisp_Create(MODE_CHALLENGE, LevelNormal, scr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    LayBusyField(d->super);
    for (int f = 0; f < frames; f++) {
        StepState(d, f);
        bench_disp_frame(d, scr);
    }
    std::printf("frames %d art game live sparkles %d\n", frames, [d] {
        int n = 0;
        for (const Kira &k : d->kirakira) {
            n += k.DispSw;
        }
        return n;
    }());
    TPuzzleDisp_Destroy(d);
    TGameScreen_Destroy(scr);
    SDL_Quit();
    return 0;
}
