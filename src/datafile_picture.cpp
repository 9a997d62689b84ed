// The picture checker: PNG, walked chunk by chunk and stripped to the
// chunks the game needs, and the plain BMP that SDL writes.
#include "datafile_check.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t PngChunkOverhead = 12; // length, type, CRC
constexpr std::uint32_t PngLengthMax = 0x7fffffffu;
constexpr int PngChunksMax = 65536;

bool PngTypeLetters(const unsigned char *t)
{
    for (int i = 0; i < 4; i++) {
        const unsigned char c = t[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

// The chunks the game's pictures need. Everything else (text, compressed
// text, colour profiles, ...) is dropped before the decoder sees the file:
// the decoder would inflate each compressed one up to its own limit, and 990
// of them in an 8 MB file cost 20 s a load.
bool PngKept(const unsigned char *t)
{
    return Is(t, "IHDR") || Is(t, "PLTE") || Is(t, "tRNS") || Is(t, "IDAT") || Is(t, "IEND");
}

// Bits per pixel of a valid colour type and depth pair, 0 for any other.
unsigned PngBitsPerPixel(unsigned color, unsigned depth)
{
    switch (color) {
    case 0: // grey
        return (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? depth : 0;
    case 2: // RGB
        return (depth == 8 || depth == 16) ? 3 * depth : 0;
    case 3: // palette
        return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? depth : 0;
    case 4: // grey and alpha
        return (depth == 8 || depth == 16) ? 2 * depth : 0;
    case 6: // RGBA
        return (depth == 8 || depth == 16) ? 4 * depth : 0;
    default:
        return 0;
    }
}

// Walks the chunk chain and keeps only the chunks the game needs, moved
// down in place; *size becomes the length of what is kept.
int CheckPng(unsigned char *data, std::size_t *size, DataRefusal *why)
{
    const std::size_t total = *size;
    std::size_t pos = sizeof PngSignature;
    std::size_t kept = sizeof PngSignature;
    std::uint64_t idat = 0;
    std::uint64_t raw = 0; // decoded bytes, filter bytes included
    unsigned color = 0;
    bool plte = false;
    for (int n = 0; n < PngChunksMax; n++) {
        if (total - pos < PngChunkOverhead) {
            REFUSE("picture data cut short at byte %zu", total);
        }
        const std::uint32_t length = Be32(data + pos);
        const unsigned char *type = data + pos + 4;
        if (length > PngLengthMax || length > total - pos - PngChunkOverhead) {
            REFUSE("picture data cut short at byte %zu (a chunk at byte %zu says %lu bytes)", total, pos,
                   static_cast<unsigned long>(length));
        }
        if (!PngTypeLetters(type)) {
            REFUSE("picture chunk at byte %zu has no name", pos);
        }
        const unsigned char *body = type + 4;
        if (DataFile_Crc32(type, 4 + static_cast<std::size_t>(length)) != Be32(body + length)) {
            REFUSE("picture chunk %.4s at byte %zu has a wrong checksum",
                   reinterpret_cast<const char *>(type), pos);
        }
        if (n == 0) {
            if (!Is(type, "IHDR") || length != 13) {
                REFUSE("picture does not begin with its header");
            }
            const std::uint32_t w = Be32(body);
            const std::uint32_t h = Be32(body + 4);
            const unsigned depth = body[8];
            color = body[9];
            const unsigned bpp = PngBitsPerPixel(color, depth);
            if (w == 0 || h == 0 || w > PictureSideMax || h > PictureSideMax) {
                REFUSE("picture of %lu x %lu is outside 1 x 1 to %u x %u", static_cast<unsigned long>(w),
                       static_cast<unsigned long>(h), PictureSideMax, PictureSideMax);
            }
            if (bpp == 0 || body[10] != 0 || body[11] != 0 || body[12] > 1) {
                REFUSE("picture header names no known pixel layout");
            }
            raw = static_cast<std::uint64_t>(h) * (1 + (static_cast<std::uint64_t>(w) * bpp + 7) / 8);
        } else if (Is(type, "IHDR")) {
            REFUSE("picture has a second header at byte %zu", pos);
        } else if (Is(type, "PLTE")) {
            plte = true;
        } else if (Is(type, "IDAT")) {
            idat += length;
            // Even stored without compression, with the interlaced passes'
            // extra filter bytes, the image data needs no more than this.
            if (idat > 2 * raw + 65536) {
                REFUSE("picture has %llu bytes of image data, more than its size needs",
                       static_cast<unsigned long long>(idat));
            }
        }
        const std::size_t whole = PngChunkOverhead + length;
        const bool end = Is(type, "IEND");
        if (PngKept(type)) {
            std::memmove(data + kept, data + pos, whole);
            kept += whole;
        }
        if (end) {
            if (length != 0) {
                REFUSE("picture end chunk is not empty");
            }
            if (idat == 0) {
                REFUSE("picture has no image data");
            }
            if (color == 3 && !plte) {
                REFUSE("palette picture without its palette");
            }
            *size = kept;
            return 1;
        }
        pos += whole;
    }
    REFUSE("picture has more than %d chunks", PngChunksMax);
}

// ---- BMP ----

// The uncompressed kind SDL itself writes. The game's own pictures are PNG;
// tests, benchmarks and screenshots hand the bank these.
int CheckBmp(const unsigned char *data, std::size_t size, DataRefusal *why)
{
    constexpr std::size_t FileHeader = 14;
    constexpr std::uint32_t InfoHeader = 40;
    if (size < FileHeader + InfoHeader) {
        REFUSE("picture data cut short at byte %zu", size);
    }
    const unsigned char *info = data + FileHeader;
    const std::uint32_t offset = Le32(data + 10);
    const std::uint32_t w = Le32(info + 4);
    const std::uint32_t h = Le32(info + 8); // a negative (top-down) height is refused here too
    const unsigned planes = Le16(info + 12);
    const unsigned bpp = Le16(info + 14);
    const std::uint32_t compression = Le32(info + 16);
    const std::uint32_t colors = Le32(info + 32);
    if (Le32(info) != InfoHeader || planes != 1 || (bpp != 8 && bpp != 24 && bpp != 32) || compression != 0) {
        REFUSE("not an uncompressed 8, 24 or 32-bit BMP");
    }
    if (w == 0 || h == 0 || w > PictureSideMax || h > PictureSideMax) {
        REFUSE("picture of %lu x %lu is outside 1 x 1 to %u x %u", static_cast<unsigned long>(w),
               static_cast<unsigned long>(h), PictureSideMax, PictureSideMax);
    }
    std::uint64_t palette = 0;
    if (bpp == 8) {
        if (colors > 256) {
            REFUSE("BMP palette of %lu colours", static_cast<unsigned long>(colors));
        }
        palette = 4 * static_cast<std::uint64_t>(colors == 0 ? 256 : colors);
    }
    const std::uint64_t pitch = (static_cast<std::uint64_t>(w) * bpp + 31) / 32 * 4;
    if (FileHeader + InfoHeader + palette > offset || offset + pitch * h > size) {
        REFUSE("picture data cut short at byte %zu", size);
    }
    return 1;
}

// Image data in pieces of at most this many bytes. The decoder asks for
// more input at least once a piece, and that is where a long decode can be
// abandoned (a quit); a piece inflates to a megabyte at most.
constexpr std::uint32_t PngIdatPiece = 1024;

} // namespace

// A checked PNG (only the kept chunks, each whole) with every IDAT over a
// piece cut into pieces, in a new buffer; nullptr when none is over, or
// when there is no memory for it (the picture then goes as it is).
unsigned char *SplitImageData(const unsigned char *data, std::size_t size, std::size_t *out_size)
{
    std::size_t extra = 0;
    for (std::size_t pos = sizeof PngSignature; size - pos >= PngChunkOverhead;) {
        const std::uint32_t length = Be32(data + pos);
        if (Is(data + pos + 4, "IDAT") && length > PngIdatPiece) {
            extra += (length - 1) / PngIdatPiece * PngChunkOverhead;
        }
        pos += PngChunkOverhead + length;
    }
    if (extra == 0) {
        return nullptr;
    }
    auto *out = static_cast<unsigned char *>(std::malloc(size + extra));
    if (!out) {
        return nullptr;
    }
    std::memcpy(out, data, sizeof PngSignature);
    std::size_t at = sizeof PngSignature;
    for (std::size_t pos = sizeof PngSignature; size - pos >= PngChunkOverhead;) {
        const std::uint32_t length = Be32(data + pos);
        const std::size_t whole = PngChunkOverhead + length;
        if (!Is(data + pos + 4, "IDAT") || length <= PngIdatPiece) {
            std::memcpy(out + at, data + pos, whole);
            at += whole;
        } else {
            for (std::uint32_t done = 0; done < length;) {
                const std::uint32_t n = std::min(PngIdatPiece, length - done);
                PutBe32(out + at, n);
                std::memcpy(out + at + 4, data + pos + 4, 4); // the type, IDAT
                std::memcpy(out + at + 8, data + pos + 8 + done, n);
                PutBe32(out + at + 8 + n,
                        static_cast<std::uint32_t>(DataFile_Crc32(out + at + 4, 4 + std::size_t{n})));
                at += PngChunkOverhead + n;
                done += n;
            }
        }
        pos += whole;
    }
    *out_size = at;
    return out;
}

int CheckPicture(unsigned char *data, std::size_t *size, DataFile *file, DataRefusal *why)
{
    if (*size >= sizeof PngSignature && std::memcmp(data, PngSignature, sizeof PngSignature) == 0) {
        file->picture = PictureForm::Png;
        return CheckPng(data, size, why);
    }
    if (*size >= 2 && data[0] == 'B' && data[1] == 'M') {
        file->picture = PictureForm::Bmp;
        return CheckBmp(data, *size, why);
    }
    REFUSE("not a PNG picture");
}
