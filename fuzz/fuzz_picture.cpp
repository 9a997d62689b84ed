// Arbitrary bytes as a picture file: loaded into the texture bank as the game
// loads its pictures, keyed, and drawn by plain and zoom-rotate sprites that
// take fixed rectangles from it, as big as the game's largest. Bytes that
// begin like a PNG get every chunk's CRC set right first, so that mutations
// get past the gate's checksum test and reach the decoder.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "datafile.h"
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

std::vector<uint8_t> WithGoodCrcs(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out(data, data + size);
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, Signature, 8) != 0) {
        return out;
    }
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t length = static_cast<uint32_t>(out[pos]) << 24 |
                                static_cast<uint32_t>(out[pos + 1]) << 16 |
                                static_cast<uint32_t>(out[pos + 2]) << 8 | out[pos + 3];
        if (length > size - pos - 12) {
            break;
        }
        const unsigned long crc = DataFile_Crc32(out.data() + pos + 4, 4 + static_cast<size_t>(length));
        uint8_t *at = out.data() + pos + 8 + length;
        at[0] = static_cast<uint8_t>(crc >> 24);
        at[1] = static_cast<uint8_t>(crc >> 16);
        at[2] = static_cast<uint8_t>(crc >> 8);
        at[3] = static_cast<uint8_t>(crc);
        pos += 12 + static_cast<size_t>(length);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    Screen = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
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
    const std::vector<uint8_t> file = WithGoodCrcs(data, size);
    std::fwrite(file.data(), 1, file.size(), f);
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
