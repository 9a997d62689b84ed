// The tracker-module checker: the 31-sample form with its channel tag and
// the old 15-sample form, every order, sample and pattern inside the file.
#include "datafile_check.h"

namespace {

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

} // namespace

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
