// Stored checksums of whole rendered frames, one "name hash" line each, as
// the golden frame tests keep them under tests/golden/. After an intended
// change a test rewrites its file when run with UPDATE_GOLDEN=1.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace golden {

inline uint32_t PixelRGB(SDL_Surface *s, int x, int y)
{
    const auto *row = static_cast<const uint8_t *>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    uint32_t p = 0;
    std::memcpy(&p, row + static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

// FNV-1a over the RGB of every pixel, independent of the surface's layout.
inline uint64_t FrameHash(SDL_Surface *s)
{
    uint64_t h = 1469598103934665603ull;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            const uint32_t c = PixelRGB(s, x, y);
            for (int k = 0; k < 3; k++) {
                h ^= (c >> (8 * k)) & 0xFF;
                h *= 1099511628211ull;
            }
        }
    }
    SDL_UnlockSurface(s);
    return h;
}

inline std::string Hex(uint64_t v)
{
    std::ostringstream o;
    o << std::hex << v;
    return o.str();
}

inline std::map<std::string, std::string> Read(const char *file)
{
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    std::string name, hash;
    while (in >> name >> hash) {
        out[name] = hash;
    }
    return out;
}

inline bool Updating()
{
    const char *update = std::getenv("UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

} // namespace golden
