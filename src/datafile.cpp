// The gate in front of SDL_image and SDL_mixer. The libraries stay the
// decoders; this only decides which bytes they may see. Each check walks the
// structure the library is going to walk and refuses anything that would make
// it read past the end, allocate without bound, divide by zero or take a path
// known to misbehave; what is out of range but harmless is mended instead.
// Every decoder's work is bounded by what the check measured, never by what
// the file claims.
#include "datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Far above anything the game ships (the largest picture is 68 KB, the
// longest effect, se07.wav, 65,570 bytes, a module 11 KB), far below what
// hurts a handheld.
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

// A refusal: 0, with the reason said when there is somewhere to say it.
#define REFUSE(...)                                                                                          \
    do {                                                                                                     \
        DataRefusal_Say(why, __VA_ARGS__);                                                                   \
        return 0;                                                                                            \
    } while (0)

// The table is built by the compiler, so the checks share no state at run
// time and may run on any thread.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; n++) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; k++) {
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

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

void PutBe32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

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
        file->form = DataForm::Png;
        return CheckPng(data, size, why);
    }
    if (*size >= 2 && data[0] == 'B' && data[1] == 'M') {
        file->form = DataForm::Bmp;
        return CheckBmp(data, *size, why);
    }
    REFUSE("not a PNG picture");
}

// ---- WAV ----

constexpr unsigned WavPcm = 1;
constexpr unsigned WavMsAdpcm = 2;
constexpr unsigned WavImaAdpcm = 0x11;
constexpr unsigned WavRateMin = 8000;  // samples per second; the mixer's converter
constexpr unsigned WavRateMax = 48000; // overruns its filter table far outside these
constexpr unsigned MsAdpcmCoefficients = 7;
constexpr unsigned ImaStepIndexMax = 88;

// The chunks the sample loader steps over on its way to "fmt ".
bool SkippedBeforeFormat(const unsigned char *id)
{
    return Is(id, "LIST") || Is(id, "JUNK") || Is(id, "fact") || Is(id, "bext");
}

struct WavFormat {
    unsigned tag, channels, align, bits, block_samples;
    std::uint32_t rate;
};

// The format fields as the loader reads them; 0 when it would misread them.
int CheckWavFormat(const unsigned char *body, std::uint32_t length, bool pcm_only, WavFormat *f,
                   DataRefusal *why)
{
    f->tag = Le16(body);
    f->channels = Le16(body + 2);
    f->rate = Le32(body + 4);
    const std::uint32_t byterate = Le32(body + 8);
    f->align = Le16(body + 12);
    f->bits = Le16(body + 14);
    if (f->tag != WavPcm && (pcm_only || (f->tag != WavMsAdpcm && f->tag != WavImaAdpcm))) {
        REFUSE(pcm_only ? "WAV encoding %u is not plain PCM"
                        : "WAV encoding %u is not PCM, MS ADPCM or IMA ADPCM",
               f->tag);
    }
    if (f->channels < 1 || f->channels > 2) {
        REFUSE("WAV of %u channels", f->channels);
    }
    if (f->rate < WavRateMin || f->rate > WavRateMax) {
        REFUSE("WAV rate %lu outside %u-%u", static_cast<unsigned long>(f->rate), WavRateMin, WavRateMax);
    }
    const unsigned ch = f->channels;
    if (f->tag == WavPcm) {
        if ((f->bits != 8 && f->bits != 16) || f->align != ch * f->bits / 8 ||
            byterate != f->rate * f->align) {
            REFUSE("WAV format fields disagree (%u bits, block of %u bytes, %lu bytes a second)", f->bits,
                   f->align, static_cast<unsigned long>(byterate));
        }
        f->block_samples = 1;
        return 1;
    }
    // Both ADPCM kinds: 4 bits a sample, a block header per channel, then
    // whole groups of samples. The decoder writes a fixed number of samples
    // per block, so it must be exactly what the block holds.
    const unsigned header = f->tag == WavMsAdpcm ? 7 * ch : 4 * ch;
    const std::uint32_t need = f->tag == WavMsAdpcm ? 16 + 6 + 4 * MsAdpcmCoefficients : 20;
    if (length < need) {
        REFUSE("ADPCM format chunk of %lu bytes, short of %lu", static_cast<unsigned long>(length),
               static_cast<unsigned long>(need));
    }
    f->block_samples = Le16(body + 18);
    if (f->bits != 4 || f->align <= header) {
        REFUSE("ADPCM of %u bits in blocks of %u bytes", f->bits, f->align);
    }
    const unsigned coded = f->align - header; // bytes of samples in a block
    unsigned expected = 0;
    if (f->tag == WavMsAdpcm) {
        if (Le16(body + 20) != MsAdpcmCoefficients) {
            REFUSE("MS ADPCM with %u coefficient pairs, not 7", Le16(body + 20));
        }
        expected = (coded * 2) % ch == 0 ? 2 + coded * 2 / ch : 0;
    } else {
        expected = coded % (4 * ch) == 0 ? 1 + coded * 2 / ch : 0;
    }
    if (expected == 0 || f->block_samples != expected) {
        REFUSE("ADPCM block of %u bytes cannot hold %u samples", f->align, f->block_samples);
    }
    return 1;
}

// Each ADPCM block begins with a table index per channel that the decoder
// trusts: a predictor (MS) or a step (IMA) out of range reads past its table.
int CheckAdpcmBlocks(const unsigned char *sound, std::uint32_t length, const WavFormat &f, DataRefusal *why)
{
    for (std::uint32_t at = 0; length - at >= f.align; at += f.align) {
        for (unsigned c = 0; c < f.channels; c++) {
            const unsigned index = f.tag == WavMsAdpcm ? sound[at + c] : sound[at + 4 * c + 2];
            if (index > (f.tag == WavMsAdpcm ? MsAdpcmCoefficients - 1 : ImaStepIndexMax)) {
                REFUSE("ADPCM block at byte %lu has a table index of %u", static_cast<unsigned long>(at),
                       index);
            }
        }
    }
    return 1;
}

int CheckWav(const unsigned char *data, std::size_t size, bool pcm_only, DataFile *file, DataRefusal *why)
{
    if (size < 12 || !Is(data, "RIFF") || !Is(data + 8, "WAVE")) {
        REFUSE("not a WAV file");
    }
    std::size_t pos = 12;
    bool format = false;
    WavFormat f{};
    while (size - pos >= 8) {
        const unsigned char *id = data + pos;
        const std::uint32_t length = Le32(data + pos + 4);
        const unsigned char *body = data + pos + 8;
        if (length > size - pos - 8) {
            REFUSE("WAV data cut short at byte %zu", size);
        }
        if (Is(id, "data")) {
            if (!format) {
                REFUSE("WAV sound comes before its format");
            }
            if (length < f.align) {
                REFUSE("WAV holds no whole sample frame");
            }
            if (f.tag != WavPcm && !CheckAdpcmBlocks(body, length, f, why)) {
                return 0;
            }
            file->form = f.tag == WavPcm
                             ? DataForm::WavPcm
                             : (f.tag == WavMsAdpcm ? DataForm::WavMsAdpcm : DataForm::WavImaAdpcm);
            file->frames = static_cast<std::uint64_t>(length / f.align) * f.block_samples;
            file->rate = f.rate;
            return 1;
        }
        // The loader does not pad odd chunks the way the format says, so it
        // would read the rest of the file one byte off.
        if (length % 2 != 0) {
            REFUSE("WAV chunk at byte %zu has an odd length", pos);
        }
        if (Is(id, "fmt ")) {
            if (format) {
                REFUSE("WAV has two formats");
            }
            if (length < 16) {
                REFUSE("WAV format chunk of %lu bytes", static_cast<unsigned long>(length));
            }
            if (!CheckWavFormat(body, length, pcm_only, &f, why)) {
                return 0;
            }
            format = true;
        } else if (!format && !SkippedBeforeFormat(id)) {
            REFUSE("WAV chunk %.4s before the format", reinterpret_cast<const char *>(id));
        }
        pos += 8 + static_cast<std::size_t>(length);
    }
    REFUSE("WAV holds no sound");
}

// ---- tracker modules ----

constexpr std::size_t ModSampleHeader = 30;
constexpr std::size_t ModSamplesAt = 20; // after the song name
constexpr std::size_t ModOrders = 128;
constexpr std::size_t ModRows = 64;
constexpr std::size_t ModNoteBytes = 4;
constexpr unsigned ModPatternsMax = 64;
constexpr unsigned ModVolumeMax = 64;
constexpr unsigned ModFinetuneMax = 15;
constexpr unsigned ModChannelsMax = 32;
constexpr unsigned EffectPositionJump = 0xB;
constexpr unsigned EffectPatternBreak = 0xD;

// The layout of the two forms: 31 samples and a channel tag, or the old 15
// samples and no tag (always four channels).
struct ModLayout {
    std::size_t samples;
    std::size_t songlength_at;
    std::size_t header; // where the patterns begin
    unsigned channels;
};

ModLayout ModLayoutOf(std::size_t samples, unsigned channels)
{
    const std::size_t songlength_at = ModSamplesAt + samples * ModSampleHeader; // 950 or 470
    const std::size_t tag = samples == 31 ? 4 : 0;
    return ModLayout{samples, songlength_at, songlength_at + 2 + ModOrders + tag, channels};
}

unsigned Digit(unsigned char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 100;
}

// Channels of a 31-sample module's tag, 0 when it names none.
unsigned ModChannels(const unsigned char *tag)
{
    if (Is(tag, "M.K.") || Is(tag, "M!K!") || Is(tag, "FLT4")) {
        return 4;
    }
    if (std::memcmp(tag + 1, "CHN", 3) == 0 && Digit(tag[0]) >= 1 && Digit(tag[0]) <= 9) {
        return Digit(tag[0]);
    }
    if (tag[2] == 'C' && tag[3] == 'H' && Digit(tag[0]) <= 9 && Digit(tag[1]) <= 9) {
        const unsigned n = 10 * Digit(tag[0]) + Digit(tag[1]);
        return n >= 10 && n <= ModChannelsMax ? n : 0;
    }
    return 0;
}

// The player trusts a position jump to stay inside the song and a break to
// stay inside the pattern; one that leaves them reads past the player's
// arrays. Such a command is cleared, as if the cell held no effect: the
// rest of the module plays as it was written.
void ClearJumpsOutOfTheSong(unsigned char *patterns, unsigned count, unsigned channels, unsigned songlength)
{
    const std::size_t cells = std::size_t{count} * ModRows * channels;
    for (std::size_t i = 0; i < cells; i++) {
        unsigned char *cell = patterns + i * ModNoteBytes;
        const unsigned effect = cell[2] & 0x0f;
        const unsigned param = cell[3];
        // The break's row is two decimal digits.
        const bool outside =
            (effect == EffectPositionJump && param >= songlength) ||
            (effect == EffectPatternBreak &&
             ((param >> 4) > 9 || (param & 0x0f) > 9 || (param >> 4) * 10 + (param & 0x0f) >= ModRows));
        if (outside) {
            cell[2] &= 0xf0;
            cell[3] = 0;
        }
    }
}

int CheckModLayout(unsigned char *data, std::size_t size, const ModLayout &m, DataRefusal *why)
{
    if (size < m.header) {
        REFUSE("module header cut short at byte %zu", size);
    }
    unsigned songlength = data[m.songlength_at];
    if (songlength < 1) {
        REFUSE("module song has no positions");
    }
    if (songlength > ModOrders) {
        songlength = ModOrders; // the order table holds no more
        data[m.songlength_at] = static_cast<unsigned char>(songlength);
    }
    const unsigned char *orders = data + m.songlength_at + 2;
    unsigned patterns = 0;
    for (std::size_t i = 0; i < ModOrders; i++) {
        if (orders[i] >= ModPatternsMax) {
            REFUSE("module order %zu names pattern %u", i, orders[i]);
        }
        if (orders[i] + 1u > patterns) {
            patterns = orders[i] + 1u;
        }
    }
    const std::uint64_t pattern_bytes = std::uint64_t{patterns} * ModRows * m.channels * ModNoteBytes;
    std::uint64_t need = m.header + pattern_bytes;
    for (std::size_t s = 0; s < m.samples; s++) {
        unsigned char *h = data + ModSamplesAt + s * ModSampleHeader;
        const unsigned length = Be16(h + 22); // in 16-bit words, as all three
        const unsigned loopstart = Be16(h + 26);
        const unsigned looplength = Be16(h + 28);
        // Only the low four bits are a finetune, and 64 is full volume.
        if (h[24] > ModFinetuneMax) {
            h[24] &= ModFinetuneMax;
        }
        if (h[25] > ModVolumeMax) {
            h[25] = ModVolumeMax;
        }
        if (looplength > 1 && loopstart + looplength > length) {
            REFUSE("module sample %zu loops past its end", s + 1);
        }
        need += 2 * static_cast<std::uint64_t>(length);
    }
    if (size < need) {
        REFUSE("module data cut short at byte %zu of %llu", size, static_cast<unsigned long long>(need));
    }
    ClearJumpsOutOfTheSong(data + m.header, patterns, m.channels, songlength);
    return 1;
}

int CheckMod(unsigned char *data, std::size_t size, DataRefusal *why)
{
    const ModLayout tagged = ModLayoutOf(31, 0);
    if (size >= tagged.header) {
        const unsigned channels = ModChannels(data + tagged.header - 4);
        if (channels > 0) {
            return CheckModLayout(data, size, ModLayoutOf(31, channels), why);
        }
    }
    // No tag: the old 15-sample form, recognised by its whole structure.
    DataRefusal inner{};
    if (CheckModLayout(data, size, ModLayoutOf(15, 4), &inner)) {
        return 1;
    }
    REFUSE("not a module, Ogg Vorbis or WAV file");
}

// ---- Ogg Vorbis ----

// Every page whole and inside the file, the first one the beginning of a
// Vorbis stream; the decoder checks the packets and their checksums itself.
int CheckOgg(const unsigned char *data, std::size_t size, DataRefusal *why)
{
    constexpr std::size_t PageHeader = 27;
    constexpr std::size_t IdentAt = PageHeader + 1;
    constexpr std::size_t IdentSize = 30;
    if (size < IdentAt + IdentSize || !Is(data, "OggS") || data[4] != 0 || (data[5] & 2) == 0 ||
        data[26] != 1 || data[27] != IdentSize || data[IdentAt] != 1 ||
        std::memcmp(data + IdentAt + 1, "vorbis", 6) != 0) {
        REFUSE("not an Ogg Vorbis stream");
    }
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < PageHeader || !Is(data + pos, "OggS") || data[pos + 4] != 0) {
            REFUSE("Ogg page at byte %zu is damaged or cut short", pos);
        }
        const std::size_t segments = data[pos + 26];
        if (size - pos - PageHeader < segments) {
            REFUSE("Ogg data cut short at byte %zu", size);
        }
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; i++) {
            body += data[pos + PageHeader + i];
        }
        if (size - pos - PageHeader - segments < body) {
            REFUSE("Ogg data cut short at byte %zu", size);
        }
        pos += PageHeader + segments + body;
    }
    return 1;
}

int CheckMusic(unsigned char *data, std::size_t size, DataFile *file, DataRefusal *why)
{
    if (size >= 12 && Is(data, "RIFF")) {
        file->form = DataForm::WavPcm;
        return CheckWav(data, size, true, file, why);
    }
    if (size >= 4 && Is(data, "OggS")) {
        file->form = DataForm::Ogg;
        return CheckOgg(data, size, why);
    }
    file->form = DataForm::Module;
    return CheckMod(data, size, why);
}

} // namespace

void DataRefusal_Say(DataRefusal *why, const char *format, ...)
{
    if (!why) {
        return;
    }
    va_list args;
    va_start(args, format);
    // The analyser loses track of va_start here; args is started just above.
    std::vsnprintf(why->text, sizeof why->text, format, args); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
}

unsigned long DataFile_Crc32(const unsigned char *data, std::size_t size, unsigned long crc)
{
    std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xffffffffu;
    for (std::size_t i = 0; i < size; i++) {
        c = CrcTable[(c ^ data[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

int DataFile_Check(DataKind kind, unsigned char *data, std::size_t *size, DataFile *file, DataRefusal *why)
{
    DataFile scratch{};
    if (!file) {
        file = &scratch;
    }
    file->form = DataForm::None;
    file->frames = 0;
    file->rate = 0;
    if (!size || (!data && *size > 0)) {
        REFUSE("no data");
    }
    int ok = 0;
    switch (kind) {
    case DataKind::Picture:
        ok = CheckPicture(data, size, file, why);
        break;
    case DataKind::Effect:
        ok = CheckWav(data, *size, false, file, why);
        break;
    case DataKind::Music:
        ok = CheckMusic(data, *size, file, why);
        break;
    case DataKind::MusicOgg:
        file->form = DataForm::Ogg;
        ok = CheckOgg(data, *size, why);
        break;
    case DataKind::SoundList:
        file->form = DataForm::Text;
        ok = 1; // any text: the list reader takes every line apart itself
        break;
    }
    if (!ok) {
        file->form = DataForm::None;
    }
    return ok;
}

std::size_t DataFile_SizeMax(DataKind kind)
{
    switch (kind) {
    case DataKind::Picture:
        return PictureBytesMax;
    case DataKind::Effect:
        return EffectBytesMax;
    case DataKind::Music:
    case DataKind::MusicOgg:
        return MusicBytesMax;
    case DataKind::SoundList:
        return ListBytesMax;
    }
    return 0;
}

void DataFile_Free(DataFile *file)
{
    if (!file) {
        return;
    }
    std::free(file->data);
    *file = DataFile{};
}

int DataFile_Identify(const char *path, DataFileId *id)
{
    if (!path || !id) {
        return 0;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    const bool ok = fstat(fd, &st) == 0;
    close(fd);
    if (!ok) {
        return 0;
    }
    id->dev = static_cast<std::uint64_t>(st.st_dev);
    id->ino = static_cast<std::uint64_t>(st.st_ino);
    return 1;
}

int DataFile_Load(const char *path, DataKind kind, DataFile *out, DataRefusal *why)
{
    if (why) {
        why->text[0] = '\0';
    }
    if (!out) {
        return 0;
    }
    *out = DataFile{};
    const std::size_t cap = DataFile_SizeMax(kind);
    if (!path || cap == 0) {
        REFUSE("no file named");
    }
    // Without O_NONBLOCK a FIFO would stop the game in open() until a
    // writer came; without the check below a device would be read for ever.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        REFUSE("%s", std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        REFUSE("not a plain file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > cap) {
        close(fd);
        REFUSE("%lld bytes, over the %zu KB such a file may have", static_cast<long long>(st.st_size),
               cap / 1024);
    }
    const std::size_t want = static_cast<std::size_t>(st.st_size);
    auto *buffer = static_cast<unsigned char *>(std::malloc(want > 0 ? want : 1));
    if (!buffer) {
        close(fd);
        REFUSE("no memory for %zu bytes", want);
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
    if (!DataFile_Check(kind, buffer, &got, out, why)) {
        std::free(buffer);
        *out = DataFile{};
        return 0;
    }
    if (out->form == DataForm::Png) {
        std::size_t split_size = 0;
        unsigned char *split = SplitImageData(buffer, got, &split_size);
        if (split) {
            std::free(buffer);
            buffer = split;
            got = split_size;
        }
    }
    out->data = buffer;
    out->size = got;
    return 1;
}
