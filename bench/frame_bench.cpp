// Draws N busy game frames through TGameScreen_RefreshScreen on the dummy
// video driver: a whole-screen background, 80 keyed blocks from the parts
// sheet, the keyed character picture, 36 small translucent sparkles and
// 252 more small keyed pieces (370 sprites). bench/run.sh counts it and
// takes the difference of two frame counts. Its pictures are written to a
// folder of its own, so that runs side by side never read each other's.
//
//   frame_bench FRAMES [busy|off]     "off": every slot switched off
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "../tests/grp_fixtures.h"
#include "grp_screen.h"
#include "proc_kib.h"

// A parts sheet like the game's: a 480x360 background with a few black
// (keyed) specks, 24x24 blocks with black corners, digits, sparkles.
static void MakeSheet(const char *name)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 512, 420, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    grpfix::FillRect(s, 0, 0, 512, 420, 0, 0, 0);
    // Red runs from 40 to 158, green from 30 to 147 and blue stays at 90, so no tile can match the
    // black colour key; only the specks punched in next become holes.
    for (int y = 0; y < 360; y += 8) {
        for (int x = 0; x < 480; x += 8) {
            grpfix::FillRect(s, x, y, 8, 8, static_cast<Uint8>(40 + x / 4), static_cast<Uint8>(30 + y / 3),
                             90);
        }
    }
    // The moduli keep each 3x3 speck inside the 480x360 background: i = 13 lands at (481 % 470,
    // 689 % 350) = (11, 339).
    for (int i = 0; i < 40; i++) {
        grpfix::FillRect(s, (i * 37) % 470, (i * 53) % 350, 3, 3, 0, 0, 0);
    }
    // These cells lie on top of the background's lower rows, so they must be drawn after it. At c
    // = 15 the colour is (225, 30, 120), so the casts never wrap.
    for (int c = 0; c < 16; c++) {
        for (int row : {272, 296, 320}) {
            grpfix::FillRect(s, c * 24 + 1, row + 1, 22, 22, static_cast<Uint8>(c * 15),
                             static_cast<Uint8>(255 - c * 15), 120);
            grpfix::FillRect(s, c * 24 + 8, row + 8, 8, 8, static_cast<Uint8>(c * 7), 200, 200);
        }
    }
    // Digits 0 and 1 share x 368 to 383 with the last block of the first row, so the digits come
    // after the blocks. The black bar inside each one is keyed out when drawn.
    for (int d = 0; d < 10; d++) {
        grpfix::FillRect(s, 368 + d * 8 + 1, 272 + 2, 6, 12, 250, 250, 250);
        grpfix::FillRect(s, 368 + d * 8 + 3, 272 + 5, 2, 6, 0, 0, 0);
    }
    // A disc of radius 5: (3, 4) gives 25 and is in, (4, 4) gives 32 and is out. It overlays block
    // column 6 of the third row (6 * 24 = 144), so it too must follow the blocks.
    for (int y = 0; y < 11; y++) {
        for (int x = 0; x < 11; x++) {
            const int dx = x - 5;
            const int dy = y - 5;
            if (dx * dx + dy * dy <= 25) {
                grpfix::FillRect(s, 144 + x, 320 + y, 1, 1, 255, static_cast<Uint8>(200 + dx * 5), 255);
            }
        }
    }
    SDL_SaveBMP(s, name);
    SDL_FreeSurface(s);
}

static void MakeCharacter(const char *name)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 384, 489, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    grpfix::FillRect(s, 0, 0, 384, 489, 102, 102, 102);
    for (int y = 0; y < 217; y++) {
        // The half width grows from 20 to 89, so the widest row spans x 7 to 184 and stays inside
        // the 192x217 cell at (0, 16) that main shows.
        const int half = 20 + (y * 70) / 217;
        grpfix::FillRect(s, 96 - half, 16 + y, 2 * half, 1, static_cast<Uint8>(200 - y / 2), 150,
                         static_cast<Uint8>(y));
    }
    SDL_SaveBMP(s, name);
    SDL_FreeSurface(s);
}

int main(int argc, char **argv)
{
    // A count of 0, or text that is not a number, skips the frame loop and leaves only the
    // start-up work.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    const bool off = argc > 2 && std::strcmp(argv[2], "off") == 0;
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    TGameScreen *scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    if (!scr || !scr->Screen) {
        return 1;
    }
    std::string dir =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/frame_bench.XXXXXX";
    // mkdtemp rewrites the X's in place, so the file names can only be built after it.
    if (!mkdtemp(dir.data())) {
        std::perror(dir.c_str());
        return 1;
    }
    const std::string sheet = dir + "/parts.bmp";
    const std::string chara = dir + "/chara.bmp";
    MakeSheet(sheet.c_str());
    MakeCharacter(chara.c_str());
    TGameScreen_LoadTexture(scr, 2, sheet.c_str());
    TGameScreen_LoadTexture(scr, 8, chara.c_str());
    // rmdir needs an empty folder, so both files go first; this also happens before the load
    // check, so a failed load leaves no files behind.
    std::remove(sheet.c_str());
    std::remove(chara.c_str());
    rmdir(dir.c_str());
    SDL_Surface *parts = TGameScreen_GetTexture(scr, 2);
    SDL_Surface *ch = TGameScreen_GetTexture(scr, 8);
    if (!parts || !ch) {
        std::fprintf(stderr, "frame_bench: its pictures in %s did not load\n", dir.c_str());
        return 1;
    }
    SDL_SetColorKey(parts, SDL_SRCCOLORKEY, SDL_MapRGB(parts->format, 0, 0, 0));
    SDL_SetColorKey(ch, SDL_SRCCOLORKEY, SDL_MapRGB(ch->format, 102, 102, 102));
    std::printf("resident after start-up: %ld KiB\n", bench::ProcFieldKiB("/proc/self/status", "VmRSS:"));

    // Slots are handed out in order from 1: background 1, character 2, blocks 3 to 82, mixed
    // pieces 83 to 334, sparkles 335 to 370. The fade loop relies on the sparkles coming last.
    int slot = 1;
    auto next = [&]() { return TGameScreen_GetSprite(scr, slot++); };
    TGameSprite_Show(next(), parts, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
    TGameSprite_Show(next(), ch, 4, 10, 192, 217, 0, 16);
    for (int i = 0; i < 80; i++) {
        TGameSprite_Show(next(), parts, 100 + (i % 8) * 24, 0 + (i / 8) * 24, 24, 24, (i % 15) * 24, 272);
    }
    for (int i = 0; i < 252; i++) {
        const int kind = i % 4;
        const int x = (i * 29) % 300;
        const int y = (i * 17) % 220;
        if (kind == 0) {
            TGameSprite_Show(next(), parts, x, y, 8, 16, 368 + (i % 10) * 8, 272);
        } else if (kind == 1) {
            TGameSprite_Show(next(), parts, x, y, 24, 24, (i % 15) * 24, 296);
        } else if (kind == 2) {
            TGameSprite_Show(next(), parts, x, y, 24, 24, 48, 320);
        } else {
            TGameSprite_Show(next(), parts, x, y, 11, 11, 144, 320);
        }
    }
    for (int i = 0; i < 36; i++) {
        TGameSprite_Show(next(), parts, (i * 41) % 310, (i * 23) % 230, 11, 11, 144, 320,
                         static_cast<unsigned char>(64 + (i * 5) % 180));
    }
    // Switching off happens after the full set-up, so both modes share the same start-up work and
    // differ only in the frames.
    if (off) {
        for (int i = 0; i < SpriteMax; i++) {
            scr->Sprites[i]->DispSw = 0;
        }
    }
    for (int f = 0; f < frames; f++) {
        // The sparkles fade as they would in play.
        for (int i = 0; i < 36; i++) {
            // slot is now 371, so this starts at 335, the first sparkle. Sprites added after the
            // sparkles would shift it.
            TGameSprite *s = scr->Sprites[slot - 36 + i];
            // Alpha stays within 64 to 243 and jumps back at the top: i = 35 gives 242 at frame 1
            // and 65 at frame 2.
            s->alpha = static_cast<unsigned char>(64 + (i * 5 + f * 3) % 180);
        }
        TGameScreen_RefreshScreen(scr);
    }
    std::printf("%d frames, %d sprites%s\n", frames, slot - 1, off ? " (all off)" : "");
    TGameScreen_Destroy(scr);
    SDL_Quit();
    return 0;
}
