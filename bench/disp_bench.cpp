// Cost of one busy frame of the puzzle display: a full field with erasing
// blocks, the cursor holding, every sparkle slot live. Run it under callgrind
// (bench/callgrind_disp.sh) and divide by the frame count: the display update
// alone is TPuzzleDisp_DispField, the whole frame is bench_disp_frame
// (display update plus TGameScreen_RefreshScreen).
//
//   disp_bench [frames] [gfx dir]
// With a gfx dir holding "trial_parts_320.png" and "chara01_1.png" the
// game's own art is used; otherwise a generated sheet of the same size.
#include <SDL.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grp_screen.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "sheet_map.h"

namespace {

constexpr int SheetW = 512;
constexpr int SheetH = 414;

bool FileExists(const std::string &p)
{
    FILE *f = std::fopen(p.c_str(), "rb");
    if (f) {
        std::fclose(f);
    }
    return f != nullptr;
}

// A stand-in with the real sheet's size and about as many keyed pixels.
std::string MakePicture(const char *name, int w, int h, uint32_t key)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_LockSurface(s);
    for (int y = 0; y < h; y++) {
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                                 static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < w; x++) {
            const bool hole = ((x / 6) + (y / 6)) % 4 == 0;
            row[x] = hole
                         ? key
                         : (0x010101u | static_cast<uint32_t>((x * 3) << 16 | (y * 5 & 0xFF) << 8 | (x ^ y)));
        }
    }
    SDL_UnlockSurface(s);
    const std::string path =
        std::string("/tmp/") + name + "_" + std::to_string(static_cast<long>(getpid())) + ".bmp";
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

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
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string gfx = argc > 2 ? argv[2] : "";
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    TGameScreen *scr = TGameScreen_Create(320, 240, 32);
    if (!scr || !scr->Screen) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    std::string parts = gfx + "/trial_parts_320.png";
    std::string chara = gfx + "/chara01_1.png";
    const bool own_art = !gfx.empty() && FileExists(parts) && FileExists(chara);
    if (!own_art) {
        parts = MakePicture("bench_parts", SheetW, SheetH, 0x000000);
        chara = MakePicture("bench_chara", 384, 489, 0x666666);
    }
    TGameScreen_LoadTexture(scr, 2, parts.c_str());
    Key(scr, 2, PartsKeyR, PartsKeyG, PartsKeyB);
    TGameScreen_LoadTexture(scr, 8, chara.c_str());
    Key(scr, 8, CharaKeyR, CharaKeyG, CharaKeyB);
    if (!own_art) {
        std::remove(parts.c_str());
        std::remove(chara.c_str());
    }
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
    std::printf("frames %d art %s live sparkles %d\n", frames, own_art ? "game" : "generated", [d] {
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
