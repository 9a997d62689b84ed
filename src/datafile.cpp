// The gate in front of SDL_image and SDL_mixer. The libraries stay the
// decoders; this only decides which bytes they may see. Each check walks the
// structure the library is going to walk and refuses anything that would make
// it read past the end, allocate without bound, divide by zero or take a path
// known to misbehave.
#include "datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Far above anything the game ships (the largest picture is 68 KB, the
// longest effect 26 KB, a module 11 KB), far below what hurts a handheld.
constexpr std::size_t PictureBytesMax = std::size_t{8} * 1024 * 1024;
constexpr std::size_t EffectBytesMax = std::size_t{4} * 1024 * 1024;
constexpr std::size_t MusicBytesMax = std::size_t{4} * 1024 * 1024;
constexpr std::size_t ListBytesMax = std::size_t{64} * 1024;

std::uint32_t Be32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

unsigned Be16(const unsigned char *p)
{
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

std::uint32_t Le32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[0]);
}

unsigned Le16(const unsigned char *p)
{
    return static_cast<unsigned>(p[1]) << 8 | p[0];
}

bool Is(const unsigned char *p, const char *tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// ---- PNG ----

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

} // namespace

unsigned long DataFile_Crc32(const unsigned char *data, std::size_t size, unsigned long crc)
{
    // Built once, safely even when the first two pictures are checked on two
    // threads at once (a picture is decoded ahead on a thread of its own).
    struct Table {
        std::uint32_t at[256];
    };
    static const Table table = [] {
        Table t{};
        for (std::uint32_t n = 0; n < 256; n++) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t.at[n] = c;
        }
        return t;
    }();
    std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xffffffffu;
    for (std::size_t i = 0; i < size; i++) {
        c = table.at[(c ^ data[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

int DataFile_CheckPng(const unsigned char *data, std::size_t size)
{
    if (!data || size < sizeof PngSignature || std::memcmp(data, PngSignature, sizeof PngSignature) != 0) {
        return 0;
    }
    std::size_t pos = sizeof PngSignature;
    std::uint64_t idat = 0;
    std::uint64_t raw = 0; // decoded bytes, filter bytes included
    unsigned color = 0;
    bool plte = false;
    for (int n = 0; n < PngChunksMax; n++) {
        if (size - pos < PngChunkOverhead) {
            return 0; // cut off before IEND
        }
        const std::uint32_t length = Be32(data + pos);
        const unsigned char *type = data + pos + 4;
        if (length > PngLengthMax || length > size - pos - PngChunkOverhead || !PngTypeLetters(type)) {
            return 0;
        }
        const unsigned char *body = type + 4;
        if (DataFile_Crc32(type, 4 + static_cast<std::size_t>(length)) != Be32(body + length)) {
            return 0;
        }
        if (n == 0) {
            if (!Is(type, "IHDR") || length != 13) {
                return 0;
            }
            const std::uint32_t w = Be32(body);
            const std::uint32_t h = Be32(body + 4);
            const unsigned depth = body[8];
            color = body[9];
            const unsigned bpp = PngBitsPerPixel(color, depth);
            if (w == 0 || h == 0 || w > PictureSideMax || h > PictureSideMax || bpp == 0 || body[10] != 0 ||
                body[11] != 0 || body[12] > 1) {
                return 0;
            }
            raw = static_cast<std::uint64_t>(h) * (1 + (static_cast<std::uint64_t>(w) * bpp + 7) / 8);
        } else if (Is(type, "IHDR")) {
            return 0;
        } else if (Is(type, "PLTE")) {
            plte = true;
        } else if (Is(type, "IDAT")) {
            idat += length;
            // Even stored without compression, with the interlaced passes'
            // extra filter bytes, the image data needs no more than this.
            if (idat > 2 * raw + 65536) {
                return 0;
            }
        } else if (Is(type, "IEND")) {
            return (length == 0 && idat > 0 && (color != 3 || plte)) ? 1 : 0;
        }
        pos += PngChunkOverhead + length;
    }
    return 0;
}

// ---- BMP ----

// The uncompressed kind SDL itself writes. The game's own pictures are PNG;
// tests, benchmarks and screenshots hand the bank these.
int DataFile_CheckBmp(const unsigned char *data, std::size_t size)
{
    constexpr std::size_t FileHeader = 14;
    constexpr std::uint32_t InfoHeader = 40;
    if (!data || size < FileHeader + InfoHeader || data[0] != 'B' || data[1] != 'M') {
        return 0;
    }
    const unsigned char *info = data + FileHeader;
    const std::uint32_t offset = Le32(data + 10);
    const std::uint32_t w = Le32(info + 4);
    const std::uint32_t h = Le32(info + 8); // a negative (top-down) height is refused here too
    const unsigned planes = Le16(info + 12);
    const unsigned bpp = Le16(info + 14);
    const std::uint32_t compression = Le32(info + 16);
    const std::uint32_t colors = Le32(info + 32);
    if (Le32(info) != InfoHeader || w == 0 || h == 0 || w > PictureSideMax || h > PictureSideMax ||
        planes != 1 || (bpp != 8 && bpp != 24 && bpp != 32) || compression != 0) {
        return 0;
    }
    std::uint64_t palette = 0;
    if (bpp == 8) {
        if (colors > 256) {
            return 0;
        }
        palette = 4 * static_cast<std::uint64_t>(colors == 0 ? 256 : colors);
    }
    const std::uint64_t pitch = (static_cast<std::uint64_t>(w) * bpp + 31) / 32 * 4;
    return (FileHeader + InfoHeader + palette <= offset && offset + pitch * h <= size) ? 1 : 0;
}

// ---- WAV ----

namespace {

constexpr unsigned WavPcm = 1;
constexpr unsigned WavRateMin = 8000;  // samples per second; the mixer's converter
constexpr unsigned WavRateMax = 48000; // overruns its filter table far outside these

// The chunks the sample loader steps over on its way to "fmt ".
bool SkippedBeforeFormat(const unsigned char *id)
{
    return Is(id, "LIST") || Is(id, "JUNK") || Is(id, "fact") || Is(id, "bext");
}

} // namespace

int DataFile_CheckWav(const unsigned char *data, std::size_t size)
{
    if (!data || size < 12 || !Is(data, "RIFF") || !Is(data + 8, "WAVE")) {
        return 0;
    }
    std::size_t pos = 12;
    bool format = false;
    unsigned align = 0;
    while (size - pos >= 8) {
        const unsigned char *id = data + pos;
        const std::uint32_t length = Le32(data + pos + 4);
        const unsigned char *body = data + pos + 8;
        if (length > size - pos - 8) {
            return 0; // reaches past the end of the file
        }
        if (Is(id, "data")) {
            // Nothing to play, or sound before its format is known.
            return (format && length >= align) ? 1 : 0;
        }
        // The loader does not pad odd chunks the way the format says, so it
        // would read the rest of the file one byte off.
        if (length % 2 != 0) {
            return 0;
        }
        if (Is(id, "fmt ")) {
            if (format || length < 16) {
                return 0;
            }
            const unsigned tag = Le16(body);
            const unsigned channels = Le16(body + 2);
            const std::uint32_t rate = Le32(body + 4);
            const std::uint32_t byterate = Le32(body + 8);
            align = Le16(body + 12);
            const unsigned bits = Le16(body + 14);
            // Plain PCM only: the compressed kinds are where the loader breaks.
            if (tag != WavPcm || channels < 1 || channels > 2 || (bits != 8 && bits != 16) ||
                rate < WavRateMin || rate > WavRateMax || align != channels * bits / 8 ||
                byterate != rate * align) {
                return 0;
            }
            format = true;
        } else if (!format && !SkippedBeforeFormat(id)) {
            return 0; // the loader takes anything else here for a broken file
        }
        pos += 8 + static_cast<std::size_t>(length);
    }
    return 0; // no sound in it
}

// ---- tracker module ----

namespace {

constexpr std::size_t ModSamples = 31;
constexpr std::size_t ModSampleHeader = 30;
constexpr std::size_t ModSamplesAt = 20;                                             // after the song name
constexpr std::size_t ModSongLengthAt = ModSamplesAt + ModSamples * ModSampleHeader; // 950
constexpr std::size_t ModOrdersAt = ModSongLengthAt + 2;
constexpr std::size_t ModOrders = 128;
constexpr std::size_t ModTagAt = ModOrdersAt + ModOrders; // 1080
constexpr std::size_t ModHeaderSize = ModTagAt + 4;
constexpr std::size_t ModPatternSize = std::size_t{64} * 4 * 4; // rows, channels, bytes per note
constexpr unsigned ModPatternsMax = 64;
constexpr unsigned ModVolumeMax = 64;

} // namespace

int DataFile_CheckMod(const unsigned char *data, std::size_t size)
{
    // The game's music is four-channel modules tagged "M.K." and nothing else,
    // so nothing else is handed to the music player's format guessing.
    if (!data || size < ModHeaderSize || !Is(data + ModTagAt, "M.K.")) {
        return 0;
    }
    const unsigned songlength = data[ModSongLengthAt];
    if (songlength < 1 || songlength > ModOrders) {
        return 0;
    }
    unsigned patterns = 0;
    for (std::size_t i = 0; i < ModOrders; i++) {
        const unsigned p = data[ModOrdersAt + i];
        if (p >= ModPatternsMax) {
            return 0;
        }
        if (p + 1 > patterns) {
            patterns = p + 1;
        }
    }
    std::uint64_t need = ModHeaderSize + static_cast<std::uint64_t>(patterns) * ModPatternSize;
    for (std::size_t s = 0; s < ModSamples; s++) {
        const unsigned char *h = data + ModSamplesAt + s * ModSampleHeader;
        const unsigned length = Be16(h + 22); // in 16-bit words, as all three
        const unsigned finetune = h[24];
        const unsigned volume = h[25];
        const unsigned loopstart = Be16(h + 26);
        const unsigned looplength = Be16(h + 28);
        if (finetune > 15 || volume > ModVolumeMax) {
            return 0;
        }
        if (looplength > 1 && loopstart + looplength > length) {
            return 0;
        }
        need += 2 * static_cast<std::uint64_t>(length);
    }
    return size >= need ? 1 : 0;
}

// The first page of a Vorbis stream: capture pattern, version 0, the
// beginning-of-stream flag, one segment holding the identification header.
int DataFile_CheckOgg(const unsigned char *data, std::size_t size)
{
    constexpr std::size_t PageHeader = 27;
    constexpr std::size_t IdentAt = PageHeader + 1;
    constexpr std::size_t IdentSize = 30;
    if (!data || size < IdentAt + IdentSize || !Is(data, "OggS") || data[4] != 0 || (data[5] & 2) == 0 ||
        data[26] != 1 || data[27] != IdentSize) {
        return 0;
    }
    return (data[IdentAt] == 1 && std::memcmp(data + IdentAt + 1, "vorbis", 6) == 0) ? 1 : 0;
}

int DataFile_Check(int kind, const unsigned char *data, std::size_t size)
{
    switch (kind) {
    case DataPicture:
        return DataFile_CheckPng(data, size) || DataFile_CheckBmp(data, size);
    case DataEffect:
        return DataFile_CheckWav(data, size);
    case DataMusic:
        return DataFile_CheckMod(data, size);
    case DataMusicOgg:
        return DataFile_CheckOgg(data, size);
    case DataSoundList:
        return 1; // any text: the list reader takes every line apart itself
    default:
        return 0;
    }
}

std::size_t DataFile_SizeMax(int kind)
{
    switch (kind) {
    case DataPicture:
        return PictureBytesMax;
    case DataEffect:
        return EffectBytesMax;
    case DataMusic:
    case DataMusicOgg:
        return MusicBytesMax;
    case DataSoundList:
        return ListBytesMax;
    default:
        return 0;
    }
}

void DataFile_Free(DataFile *file)
{
    if (!file) {
        return;
    }
    std::free(file->data);
    file->data = nullptr;
    file->size = 0;
}

int DataFile_Load(const char *path, int kind, DataFile *out)
{
    if (!out) {
        return 0;
    }
    out->data = nullptr;
    out->size = 0;
    const std::size_t cap = DataFile_SizeMax(kind);
    if (!path || cap == 0) {
        return 0;
    }
    // Without O_NONBLOCK a FIFO would stop the game in open() until a
    // writer came; without the check below a device would be read for ever.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > cap) {
        close(fd);
        return 0;
    }
    const std::size_t want = static_cast<std::size_t>(st.st_size);
    auto *buffer = static_cast<unsigned char *>(std::malloc(want > 0 ? want : 1));
    if (!buffer) {
        close(fd);
        return 0;
    }
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = read(fd, buffer + got, want - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // shrank under us, or unreadable: the check sees what is there
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (!DataFile_Check(kind, buffer, got)) {
        std::free(buffer);
        return 0;
    }
    out->data = buffer;
    out->size = got;
    return 1;
}
