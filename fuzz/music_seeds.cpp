// Writes the music target's seeds into the folder it is given: a small good
// file of each music form the game takes (modules of each channel tag and
// the old 15-sample form, Ogg Vorbis at the rates and channel counts
// players write, plain PCM WAV), so that fuzzing starts inside each decoder,
// and files that other loaders claim or that hold what a reader mishandles.
// With a second folder, the files that crash a library when the gate lets
// them through go there (they join the corpus once the gate refuses them).
//   music_seeds DIR [FAULTS_DIR]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/mod_fixture.h"
#include "../tests/support/vorbis_fixture.h"

namespace {
constexpr double Pi = 3.14159265358979323846;

// A fifth of a second of a tone per channel as Ogg Vorbis; `streams`
// streams one after the other (a chained file). A rate in `header_rates` is
// written into that stream's header instead of its own.
std::string Vorbis(int rate, int channels, int streams = 1, const std::vector<long> &header_rates = {})
{
    std::string out;
    for (int serial = 1; serial <= streams; serial++) {
        const std::size_t n = static_cast<std::size_t>(serial - 1);
        const std::string stream = badfile::EncodedVorbis(rate, channels, rate / 5, serial,
                                                          n < header_rates.size() ? header_rates[n] : 0);
        if (stream.empty()) {
            return "";
        }
        out += stream;
    }
    return out;
}

void Le(std::string &out, unsigned long v, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// A chunk of `length` zero bytes.
std::string Chunk(const char *id, unsigned long length)
{
    std::string out = id;
    Le(out, length, 4);
    return out + std::string(length, '\0');
}

// A tenth of a second of a tone as plain PCM WAV: "fmt " then "data", with
// `before_fmt` and `before_data` (whole chunks) where they say.
std::string Wav(unsigned long rate, unsigned channels, unsigned bits, const std::string &before_fmt = "",
                const std::string &before_data = "")
{
    const unsigned align = channels * bits / 8;
    std::string samples;
    for (unsigned long i = 0; i < rate / 10; i++) {
        const double v = std::sin(2 * Pi * 440 * static_cast<double>(i) / static_cast<double>(rate));
        for (unsigned c = 0; c < channels; c++) {
            if (bits == 8) {
                Le(samples, static_cast<unsigned long>(128 + std::lround(100 * v)), 1);
            } else {
                Le(samples, static_cast<unsigned long>(std::lround(12000 * v)) & 0xffff, 2);
            }
        }
    }
    std::string out = "RIFF";
    Le(out, 4 + before_fmt.size() + 8 + 16 + before_data.size() + 8 + samples.size(), 4);
    out += "WAVE" + before_fmt + "fmt ";
    Le(out, 16, 4);
    Le(out, 1, 2);
    Le(out, channels, 2);
    Le(out, rate, 4);
    Le(out, rate * align, 4);
    Le(out, align, 2);
    Le(out, bits, 2);
    out += before_data + "data";
    Le(out, samples.size(), 4);
    return out + samples;
}

std::string Mod(const std::string &tag, unsigned channels, std::vector<modfix::Cell> cells = {})
{
    modfix::Shape shape;
    shape.tag = tag;
    shape.channels = channels;
    shape.songlength = 2;
    shape.cells = std::move(cells);
    shape.sample_words = 256;
    return modfix::Module(shape);
}

struct Seed {
    const char *name;
    std::string bytes;
};

bool WriteAll(const char *dir, const std::vector<Seed> &seeds)
{
    for (const Seed &s : seeds) {
        const std::string path = std::string(dir) + "/" + s.name;
        FILE *f = s.bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) != s.bytes.size() ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "music_seeds: %s could not be written\n", path.c_str());
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [FAULTS_DIR]\n", argv[0]);
        return 2;
    }
    const std::vector<Seed> seeds = {
        {"mod_mk", Mod("M.K.", 4)},
        {"mod_mk_effects",
         Mod("M.K.", 4, {{0, 1, 0xC, 32}, {4, 2, 0xA, 0x0F}, {8, 3, 0xF, 3}, {16, 0, 0xD, 1}})},
        {"mod_mk_jumps", Mod("M.K.", 4, {{2, 0, 0xB, 1}, {3, 1, 0xE, 0x61}, {5, 1, 0xE, 0x62}})},
        {"mod_mk_bangs", Mod("M!K!", 4)},
        {"mod_flt4", Mod("FLT4", 4)},
        {"mod_4chn", Mod("4CHN", 4)},
        {"mod_2chn", Mod("2CHN", 2)},
        {"mod_6chn", Mod("6CHN", 6)},
        {"mod_8chn", Mod("8CHN", 8)},
        {"mod_12ch", Mod("12CH", 12)},
        {"mod_32ch", Mod("32CH", 32)},
        {"mod_15_samples", Mod("", 4)},
        {"mod_okta", Mod("OKTA", 8)},
        {"mod_cd81", Mod("CD81", 8)},
        {"mod_exo4", Mod("EXO4", 4)},
        {"mod_1chn", Mod("1CHN", 1)},
        {"mod_9chn", Mod("9CHN", 9)},
        {"mod_05ch", Mod("05CH", 5)},
        {"mod_10ch", Mod("10CH", 10)},
        {"mod_16cn", Mod("16CN", 16)},
        // Other loaders' tags and names.
        {"mod_flt8", Mod("FLT8", 8)},
        {"mod_exo8", Mod("EXO8", 8)},
        {"mod_64ch", Mod("64CH", 64)},
        {"mod_99ch", Mod("99CH", 99)},
        {"mod_15_samples_named_mtm", "MTM" + Mod("", 4).substr(3)},
        {"mod_mk_named_if", "if" + Mod("M.K.", 4).substr(2)},
        {"ogg_8000_1", Vorbis(8000, 1)},
        {"ogg_11025_2", Vorbis(11025, 2)},
        {"ogg_16000_1", Vorbis(16000, 1)},
        {"ogg_22050_1", Vorbis(22050, 1)},
        {"ogg_22050_2", Vorbis(22050, 2)},
        {"ogg_32000_2", Vorbis(32000, 2)},
        {"ogg_44100_1", Vorbis(44100, 1)},
        {"ogg_44100_2", Vorbis(44100, 2)},
        {"ogg_48000_2", Vorbis(48000, 2)},
        {"ogg_48000_6", Vorbis(48000, 6)},
        {"ogg_22050_2_chained", Vorbis(22050, 2, 2)},
        {"ogg_22050_1_8000_header", Vorbis(22050, 1, 1, {8000})},
        {"wav_8000_1_8", Wav(8000, 1, 8)},
        {"wav_11025_2_8", Wav(11025, 2, 8)},
        {"wav_22050_1_16", Wav(22050, 1, 16)},
        {"wav_22050_2_16", Wav(22050, 2, 16)},
        {"wav_44100_2_16", Wav(44100, 2, 16)},
        {"wav_48000_1_16", Wav(48000, 1, 16)},
        {"wav_22050_1_16_list_before_data", Wav(22050, 1, 16, "", Chunk("LIST", 4))},
        {"wav_22050_1_16_empty_before_data", Wav(22050, 1, 16, "", Chunk("cue ", 0))},
    };
    // Each crashes the mixing thread or the music loader behind today's gate,
    // or leaks in the library.
    const std::vector<Seed> faults = {
        {"ogg_chained_44100_after_22050", Vorbis(22050, 2, 2, {22050, 44100})},
        {"ogg_rate_20", Vorbis(22050, 1, 1, {20})},
        {"ogg_rate_22579200", Vorbis(22050, 1, 1, {22579200})},
        {"ogg_chained_then_1hz", Vorbis(22050, 1, 2, {22050, 1})},
        {"wav_junk_before_fmt", Wav(22050, 1, 16, Chunk("JUNK", 4))},
        {"wav_bext_before_fmt", Wav(22050, 1, 16, Chunk("bext", 8))},
    };
    return WriteAll(argv[1], seeds) && (argc == 2 || WriteAll(argv[2], faults)) ? 0 : 1;
}
