// The WAV checker: RIFF chunks, the format fields as the mixer's loader
// reads them, and every ADPCM block's table indices. What passes is handed
// on as its format and sound chunks alone.
#include "datafile_check.h"

namespace {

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

// The mixer has two WAV readers, and each walks the chunks its own way: the
// music stream's reader steps over only LIST and fact before "fmt " (and
// frees a chunk twice on any other), the sample loader stops at an empty
// chunk between "fmt " and "data". Both get the one layout they read alike, built
// from the checked chunks and moved down in place: the header, "fmt ", and
// "data" holding the whole frames (or blocks) counted, nothing else. Gives
// the new size.
std::size_t KeepFormatAndSound(unsigned char *data, std::size_t format_at, std::size_t sound_at,
                               std::uint32_t sound_length)
{
    constexpr std::size_t ChunkHeader = 8;
    constexpr std::size_t FormatTo = 12;
    const std::size_t format_size = ChunkHeader + Le32(data + format_at + 4);
    const std::size_t sound_to = FormatTo + format_size;
    std::memmove(data + FormatTo, data + format_at, format_size);
    std::memmove(data + sound_to, data + sound_at, ChunkHeader + std::size_t{sound_length});
    PutLe32(data + sound_to + 4, sound_length);
    const std::size_t size = sound_to + ChunkHeader + sound_length;
    PutLe32(data + 4, static_cast<std::uint32_t>(size - ChunkHeader));
    return size;
}

} // namespace

int CheckWav(unsigned char *data, std::size_t *size_io, bool pcm_only, DataFile *file, DataRefusal *why)
{
    const std::size_t size = *size_io;
    if (size < 12 || !Is(data, "RIFF") || !Is(data + 8, "WAVE")) {
        REFUSE("not a WAV file");
    }
    std::size_t pos = 12;
    bool format = false;
    std::size_t format_at = 0;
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
            file->effect = f.tag == WavPcm
                               ? EffectForm::Pcm
                               : (f.tag == WavMsAdpcm ? EffectForm::MsAdpcm : EffectForm::ImaAdpcm);
            file->frames = static_cast<std::uint64_t>(length / f.align) * f.block_samples;
            file->rate = f.rate;
            *size_io = KeepFormatAndSound(data, format_at, pos, length - length % f.align);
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
            format_at = pos;
        } else if (!format && !SkippedBeforeFormat(id)) {
            REFUSE("WAV chunk %.4s before the format", reinterpret_cast<const char *>(id));
        }
        pos += 8 + static_cast<std::size_t>(length);
    }
    REFUSE("WAV holds no sound");
}
