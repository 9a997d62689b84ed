// Arbitrary bytes as a picture file: loaded into the texture bank as the game
// loads its pictures, keyed, and drawn by plain and zoom-rotate sprites that
// take fixed rectangles from it, as big as the game's largest.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "grp_screen.h"
#include "grp_sprite.h"

namespace {
TGameScreen *Screen;
std::string Path;

struct Rect {
    int x, y, w, h, tx, ty;
    float zoom, rot;
};
// Rectangles like the game's: a full screen, the logo strip, a block, the
// character, a sparkle, and two zoom-rotated ones.
const Rect Rects[] = {
    {0, 0, 320, 240, 0, 0, 1.0f, 0.0f},           {10, 60, 300, 84, 0, 240, 1.0f, 0.0f},
    {24, 24, 24, 24, 48, 0, 1.0f, 0.0f},          {128, 23, 192, 217, 0, 0, 1.0f, 0.0f},
    {100, 100, 16, 16, 240, 240, 1.0f, 0.0f},     {160, 120, 64, 64, 0, 0, 2.5f, 33.0f},
    {-30, 200, 200, 100, 100, 300, 0.5f, 270.0f},
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    Screen = TGameScreen_Create(320, 240, 32);
    char dir[] = "/tmp/fuzz_picture.XXXXXX";
    const char *d = mkdtemp(dir);
    Path = std::string(d ? d : "/tmp") + "/picture.png";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(Path.c_str(), "wb");
    if (!f) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    TGameScreen_LoadTexture(Screen, 2, Path.c_str());
    SDL_Surface *tex = TGameScreen_GetTexture(Screen, 2);
    if (tex) {
        SDL_SetColorKey(tex, SDL_SRCCOLORKEY, SDL_MapRGB(tex->format, 0, 0, 0));
    }
    int slot = 1;
    for (const Rect &r : Rects) {
        TGameSprite *s = TGameScreen_GetSprite(Screen, slot);
        slot += 2;
        s->TextureId = 2;
        s->Texture = tex;
        s->DispSw = 1;
        s->x = r.x;
        s->y = r.y;
        s->w = r.w;
        s->h = r.h;
        s->tx = r.tx;
        s->ty = r.ty;
        s->zoomx = r.zoom;
        s->zoomy = r.zoom;
        s->rotation_z = r.rot;
        s->alpha = slot % 3 == 0 ? 128 : 255;
    }
    TGameScreen_RefreshScreen(Screen);
    return 0;
}
