// Writes the music target's seeds into the folder it is given: a small good
// file of each music form the game takes (modules of each channel tag and
// the old 15-sample form, Ogg Vorbis at the rates and channel counts
// players write, plain PCM WAV), so that fuzzing starts inside each decoder.
//   music_seeds DIR
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/mod_fixture.h"

namespace {
constexpr double Pi = 3.14159265358979323846;

// A fifth of a second of a tone per channel, 220 Hz apart, as Ogg Vorbis;
// `streams` streams one after the other (a chained file).
std::string Vorbis(long rate, int channels, int streams = 1)
{
    std::string out;
    for (int serial = 1; serial <= streams; serial++) {
        vorbis_info info;
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, channels, rate, 0.0f) != 0) {
            vorbis_info_clear(&info);
            return "";
        }
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, serial);
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &codebooks);
        ogg_page page;
        auto take = [&](const ogg_page &p) {
            out.append(reinterpret_cast<const char *>(p.header), static_cast<std::size_t>(p.header_len));
            out.append(reinterpret_cast<const char *>(p.body), static_cast<std::size_t>(p.body_len));
        };
        while (ogg_stream_flush(&stream, &page) != 0) {
            take(page);
        }
        const long frames = rate / 5;
        float **pcm = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
        for (int c = 0; c < channels; c++) {
            for (long i = 0; i < frames; i++) {
                pcm[c][i] = 0.5f * static_cast<float>(std::sin(2 * Pi * (440 + 220 * c) * i / rate));
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
        vorbis_analysis_wrote(&dsp, 0);
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
            }
        }
        while (ogg_stream_flush(&stream, &page) != 0) {
            take(page);
        }
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    return out;
}

void Le(std::string &out, unsigned long v, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// A tenth of a second of a tone as plain PCM WAV: "fmt " then "data".
std::string Wav(unsigned long rate, unsigned channels, unsigned bits)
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
    Le(out, 4 + 8 + 16 + 8 + samples.size(), 4);
    out += "WAVEfmt ";
    Le(out, 16, 4);
    Le(out, 1, 2);
    Le(out, channels, 2);
    Le(out, rate, 4);
    Le(out, rate * align, 4);
    Le(out, align, 2);
    Le(out, bits, 2);
    out += "data";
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
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char *name;
        std::string bytes;
    };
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
        {"wav_8000_1_8", Wav(8000, 1, 8)},
        {"wav_11025_2_8", Wav(11025, 2, 8)},
        {"wav_22050_1_16", Wav(22050, 1, 16)},
        {"wav_22050_2_16", Wav(22050, 2, 16)},
        {"wav_44100_2_16", Wav(44100, 2, 16)},
        {"wav_48000_1_16", Wav(48000, 1, 16)},
    };
    for (const Seed &s : seeds) {
        const std::string path = std::string(argv[1]) + "/" + s.name;
        FILE *f = s.bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) != s.bytes.size() ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "music_seeds: %s could not be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
