// Small pictures for the graphics tests, made in memory and written where
// the test runs: BMP through SDL, and 32-bit RGBA PNG through a tiny writer
// with stored (uncompressed) deflate blocks, since SDL_image cannot write.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common.h"
#include "grp_screen.h"
#include "grp_sprite.h"

namespace grpfix {

// The screen's layout on the dummy driver: red in bits 16-23.
inline SDL_Surface *MakeXrgb(int w, int h)
{
    // There is no alpha mask, so the top byte is unused. The caller owns the surface and frees it.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
}

// The layout SDL_image gives a 32-bit PNG on a little-endian machine.
inline SDL_Surface *MakeRgba(int w, int h)
{
    // With red in the lowest byte, the bytes lie in memory as R, G, B, A on a little-endian
    // machine. The caller frees the surface.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u);
}

// Gives the raw pixel value, not a colour. The surface must have 32 bits per pixel and x, y must
// lie inside it. Rows are found by pitch, which may be larger than w * 4.
inline Uint32 GetPixel(const SDL_Surface *s, int x, int y)
{
    const auto *row = static_cast<const Uint8 *>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
    return reinterpret_cast<const Uint32 *>(row)[x];
}

inline void PutPixel(SDL_Surface *s, int x, int y, Uint32 v)
{
    auto *row = static_cast<Uint8 *>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
    reinterpret_cast<Uint32 *>(row)[x] = v;
}

// The parts are ints, so a failed comparison prints them as numbers where 8-bit values would come
// out as characters.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const
    {
        return r == o.r && g == o.g && b == o.b;
    }
    bool operator!=(const Rgb &o) const
    {
        return !(*this == o);
    }
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Unlike GetPixel this works at any pixel size: the bytes are joined into one value and the
// surface's format turns it into a colour. Alpha is dropped.
inline Rgb ColorAt(const SDL_Surface *s, int x, int y)
{
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    const int bpp = s->format->BytesPerPixel;
    const auto *p = static_cast<const Uint8 *>(s->pixels) + static_cast<std::size_t>(y) * s->pitch +
                    static_cast<std::size_t>(x) * bpp;
    Uint32 v = 0;
    // Goes from the highest byte down, so the 24-bit bytes 10 20 30 (hex) become 0x302010.
    for (int i = bpp - 1; i >= 0; i--) {
        v = (v << 8) | p[i]; // little-endian
    }
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

inline void Fill(SDL_Surface *s, int r, int g, int b)
{
    // On a surface with an alpha channel SDL_MapRGB gives full opacity, so the fill is opaque
    // there.
    SDL_FillRect(s, nullptr,
                 SDL_MapRGB(s->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

inline void FillRect(SDL_Surface *s, int x, int y, int w, int h, int r, int g, int b)
{
    // SDL takes 16-bit fields here and may write the clipped area back into the rectangle, so a
    // local one is used. Negative x or y is fine, negative w or h is not.
    SDL_Rect rc;
    rc.x = static_cast<Sint16>(x);
    rc.y = static_cast<Sint16>(y);
    rc.w = static_cast<Uint16>(w);
    rc.h = static_cast<Uint16>(h);
    SDL_FillRect(s, &rc,
                 SDL_MapRGB(s->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

// Writes `s` as a BMP and returns the file name.
inline std::string SaveBmp(SDL_Surface *s, const std::string &name)
{
    SDL_SaveBMP(s, name.c_str());
    return name;
}

// ---- minimal RGBA PNG writer ----
inline std::uint32_t Crc32(const std::vector<std::uint8_t> &d, std::size_t from)
{
    // CRC-32 as PNG uses it, worked bit by bit with the low bit first; it starts from all ones and
    // is inverted at the end. Bytes before `from` are left out.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < d.size(); i++) {
        c ^= d[i];
        for (int k = 0; k < 8; k++) {
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
    }
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG wants its numbers: 0x01020304 is stored as 01 02 03 04.
inline void Put32(std::vector<std::uint8_t> &d, std::uint32_t v)
{
    d.push_back(static_cast<std::uint8_t>(v >> 24));
    d.push_back(static_cast<std::uint8_t>(v >> 16));
    d.push_back(static_cast<std::uint8_t>(v >> 8));
    d.push_back(static_cast<std::uint8_t>(v));
}

inline void Chunk(std::vector<std::uint8_t> &out, const char *type, const std::vector<std::uint8_t> &data)
{
    // The length counts the data alone, while the checksum covers type and data. An empty IEND
    // therefore takes 12 bytes: length 0, four type letters and the checksum.
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body, 0));
}

// `rgba` holds w*h pixels as R, G, B, A bytes, top row first.
inline bool WritePng(const std::string &name, int w, int h, const std::vector<std::uint8_t> &rgba)
{
    // Each row gets a filter byte in front, so a 2x2 picture gives 2 * (1 + 8) = 18 bytes. `rgba`
    // must hold at least w * h * 4 bytes.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; y++) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4,
                   rgba.begin() + static_cast<std::ptrdiff_t>(y + 1) * w * 4);
    }
    // The zlib header; read as one number it is 30721, a multiple of 31 as the format demands.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    do {
        // A stored block has a 16-bit length, so longer data is split into blocks of at most 65535
        // bytes.
        const std::size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        // The low bit marks the last block and the zero bits above it mean stored. Length and
        // complement follow, low byte first: 18 bytes of data give 01 12 00 ED FF.
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the unpacked bytes, not over the blocks in z. It is stored high byte first,
    // unlike the block lengths.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521u;
        b = (b + a) % 65521u;
    }
    Put32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    // Eight bits per channel, colour type 6 for RGBA, then standard compression and filtering, and
    // no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered data may be written only then.
    return std::fclose(f) == 0 && ok;
}

// Returns the bytes unchanged, zero bytes included. A file that can't be opened gives the same
// empty string as an empty file.
inline std::string ReadFile(const std::string &name)
{
    std::string text;
    FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) {
        return text;
    }
    char buf[512];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
    }
    std::fclose(f);
    return text;
}

} // namespace grpfix
