// The tracker-module checker: the 31-sample form with its channel tag and
// the old 15-sample form, every order, sample and pattern inside the file.
// The tracker library tries its loaders in turn, each on a signature of its
// own, and plays the file as the first that claims it; the bytes handed on
// must be claimed by the loader of the form checked here and by no other.
// Every other loader's signature lies in the song or a sample name, or in
// the first sample's finetune (clamped below), or is the tag itself: the
// names, which the player only shows, are blanked, and every tag the
// 31-sample loader claims is read here as that loader reads it.
#include "datafile_check.h"

namespace {

constexpr std::size_t ModSongName = 20;
constexpr std::size_t ModSampleName = 22;
constexpr std::size_t ModSampleHeader = 30;
constexpr std::size_t ModSamplesAt = ModSongName;
constexpr std::size_t ModOrders = 128;
constexpr std::size_t ModRows = 64;
constexpr std::size_t ModNoteBytes = 4;
constexpr unsigned ModPatternsMax = 64;
constexpr unsigned ModVolumeMax = 64;
constexpr unsigned ModFinetuneMax = 15;
constexpr unsigned ModChannelsMax = 32;
constexpr unsigned OldFormRestartMax = 127;
constexpr unsigned OldFormSampleWordsMax = 32768;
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

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

unsigned DigitValue(unsigned char c)
{
    return static_cast<unsigned>(c - '0');
}

// What the library's 31-sample loader makes of the tag: whether it claims
// the file, and with how many channels. Two of its forms (FLT8, EXO8) store
// each pattern as two four-channel halves.
struct ModTag {
    bool claimed;
    unsigned channels;
    bool halves;
};

ModTag ModTagOf(const unsigned char *tag)
{
    if (Is(tag, "M.K.") || Is(tag, "M!K!")) {
        return ModTag{true, 4, false};
    }
    if ((std::memcmp(tag, "FLT", 3) == 0 || std::memcmp(tag, "EXO", 3) == 0) &&
        (tag[3] == '4' || tag[3] == '8')) {
        return ModTag{true, DigitValue(tag[3]), tag[3] == '8'};
    }
    if (Is(tag, "OKTA") || Is(tag, "CD81")) {
        return ModTag{true, 8, false};
    }
    if (std::memcmp(tag + 1, "CHN", 3) == 0 && IsDigit(tag[0])) {
        return ModTag{true, DigitValue(tag[0]), false};
    }
    if (tag[2] == 'C' && (tag[3] == 'H' || tag[3] == 'N') && IsDigit(tag[0]) && IsDigit(tag[1])) {
        return ModTag{true, 10 * DigitValue(tag[0]) + DigitValue(tag[1]), false};
    }
    return ModTag{false, 0, false};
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

// A loop that runs past its sample is cut at the sample's end, or dropped
// when it would start there, as other players play it. The old form's
// loader reads a loop that fits in bytes, but not in words, in bytes: that
// one stays.
void ClampLoop(unsigned char *h, bool old_form)
{
    const unsigned length = Be16(h + 22); // in 16-bit words, as all three
    const unsigned loopstart = Be16(h + 26);
    const unsigned looplength = Be16(h + 28);
    if (looplength <= 1 || loopstart + looplength <= length ||
        (old_form && loopstart + 2 * looplength <= 2 * length)) {
        return;
    }
    const unsigned start = loopstart < length ? loopstart : 0;
    const unsigned words = loopstart < length ? length - loopstart : 1;
    h[26] = static_cast<unsigned char>(start >> 8);
    h[27] = static_cast<unsigned char>(start);
    h[28] = static_cast<unsigned char>(words >> 8);
    h[29] = static_cast<unsigned char>(words);
}

int CheckModLayout(unsigned char *data, std::size_t size, const ModLayout &m, DataRefusal *why)
{
    const bool old_form = m.samples == 15;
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
    // The old form has no tag: its loader knows it by a restart byte of at
    // most 127 and no less than the song's length, equal to it unless it is
    // one that trackers wrote (0x6a, 0x78 to 0x7f).
    const unsigned restart = data[m.songlength_at + 1];
    if (old_form && (restart > OldFormRestartMax || songlength > restart ||
                     (restart != songlength && restart != 0x6a && (restart & 0xf8) != 0x78))) {
        REFUSE("old-form module of %u positions with a restart byte of %u", songlength, restart);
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
        const unsigned length = Be16(h + 22);
        // The old form has no finetune, and its loader takes no file with one.
        if (old_form && (h[24] != 0 || length > OldFormSampleWordsMax)) {
            REFUSE("old-form module sample %zu has a finetune or %u words", s + 1, length);
        }
        // Only the low four bits are a finetune, and 64 is full volume.
        if (h[24] > ModFinetuneMax) {
            h[24] &= ModFinetuneMax;
        }
        if (h[25] > ModVolumeMax) {
            h[25] = ModVolumeMax;
        }
        ClampLoop(h, old_form);
        need += 2 * static_cast<std::uint64_t>(length);
    }
    if (size < need) {
        REFUSE("module data cut short at byte %zu of %llu", size, static_cast<unsigned long long>(need));
    }
    ClearJumpsOutOfTheSong(data + m.header, patterns, m.channels, songlength);
    std::memset(data, 0, ModSongName);
    for (std::size_t s = 0; s < m.samples; s++) {
        std::memset(data + ModSamplesAt + s * ModSampleHeader, 0, ModSampleName);
    }
    return 1;
}

} // namespace

int CheckMod(unsigned char *data, std::size_t size, DataRefusal *why)
{
    const ModLayout tagged = ModLayoutOf(31, 0);
    const ModTag tag = size >= tagged.header ? ModTagOf(data + tagged.header - 4) : ModTag{false, 0, false};
    if (tag.claimed) {
        const char *name = reinterpret_cast<const char *>(data + tagged.header - 4);
        if (tag.halves) {
            REFUSE("module tag %.4s: patterns in two halves are not played", name);
        }
        if (tag.channels < 1 || tag.channels > ModChannelsMax) {
            REFUSE("module tag %.4s names %u channels, outside 1-%u", name, tag.channels, ModChannelsMax);
        }
        return CheckModLayout(data, size, ModLayoutOf(31, tag.channels), why);
    }
    // No tag: the old 15-sample form, recognised by its whole structure.
    DataRefusal inner{};
    if (CheckModLayout(data, size, ModLayoutOf(15, 4), &inner)) {
        return 1;
    }
    REFUSE("not a module, Ogg Vorbis or WAV file");
}
