// Arbitrary bytes as a sound file named in the sound list: bit 0 of the first
// byte picks an effect (0) or a music track (1), the rest is the file. The
// whole sound start-up runs as in the game (list, gate, mixer), the sound is
// requested, the mixer mixes up to a second of it (an effect until it ends)
// and everything is shut down again.
//
// With bit 1 set the rest is first mended into a file the gate lets through
// (the fields it checks forced into range, lengths fitted to the bytes), so
// that most inputs reach the libraries' decoders and converters rather than
// stopping at the gate. Finetunes and volumes are left as they come (the
// gate clamps them), but for the old form's finetunes: its loader wants none.
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "datafile.h"
#include "fuzz_sound.h"
#include "sound.h"

namespace {
constexpr int PlayMs = 1000;

void Le16(std::string &out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
void Le32(std::string &out, uint32_t v)
{
    Le16(out, v & 0xffff);
    Le16(out, v >> 16);
}

// An effect of a format the input picks (plain PCM, IMA or MS ADPCM), the
// rest of it as the samples; ADPCM blocks get their table indices in range.
std::string MendWav(const uint8_t *d, size_t n)
{
    const uint8_t p[4] = {n > 0 ? d[0] : uint8_t{0}, n > 1 ? d[1] : uint8_t{0}, n > 2 ? d[2] : uint8_t{0},
                          n > 3 ? d[3] : uint8_t{0}};
    const unsigned channels = 1 + (p[0] & 1);
    const unsigned encoding = (p[3] >> 1) % 3; // 0 PCM, 1 IMA ADPCM, 2 MS ADPCM
    const unsigned bits = encoding != 0 ? 4 : (p[0] & 2) ? 16 : 8;
    const uint32_t rate = 8000 + (static_cast<uint32_t>(p[1]) << 8 | p[2]) % 40001;
    const unsigned header = encoding == 2 ? 7 * channels : 4 * channels;
    // ADPCM blocks of 64-512 bytes that hold whole groups of samples.
    const unsigned align =
        encoding == 0 ? channels * bits / 8 : header + 4 * channels * (1 + (p[0] >> 2) % 32);
    const unsigned block_samples = encoding == 0   ? 1
                                   : encoding == 1 ? 1 + (align - header) * 2 / channels
                                                   : 2 + (align - header) * 2 / channels;
    std::string samples(reinterpret_cast<const char *>(d) + (n > 4 ? 4 : n), n > 4 ? n - 4 : 0);
    if (samples.size() < align) {
        samples.resize(align, '\0');
    }
    for (size_t at = 0; encoding != 0 && samples.size() - at >= align; at += align) {
        for (unsigned c = 0; c < channels; c++) {
            char &index = encoding == 2 ? samples[at + c] : samples[at + 4 * c + 2];
            index = static_cast<char>(static_cast<uint8_t>(index) % (encoding == 2 ? 7 : 89));
        }
    }
    std::string body = "WAVE";
    if (p[3] & 1) {
        body += "LIST";
        Le32(body, 4);
        body += "INFO";
    }
    std::string fmt;
    Le16(fmt, encoding == 0 ? 1 : (encoding == 1 ? 0x11 : 2));
    Le16(fmt, channels);
    Le32(fmt, rate);
    Le32(fmt, rate * align / block_samples);
    Le16(fmt, align);
    Le16(fmt, bits);
    if (encoding == 1) {
        Le16(fmt, 2);
        Le16(fmt, block_samples);
    } else if (encoding == 2) {
        static const int Coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                               {240, 0}, {460, -208}, {392, -232}};
        Le16(fmt, 32);
        Le16(fmt, block_samples);
        Le16(fmt, 7);
        for (const auto &c : Coefficients) {
            Le16(fmt, static_cast<unsigned>(c[0]) & 0xffff);
            Le16(fmt, static_cast<unsigned>(c[1]) & 0xffff);
        }
    }
    body += "fmt ";
    Le32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Le32(body, static_cast<uint32_t>(samples.size()));
    body += samples;
    if (samples.size() % 2 != 0) {
        body += '\0';
    }
    std::string out = "RIFF";
    Le32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// A module of a form the input's byte 1080 picks (a channel tag, or the
// old 15-sample form): the input's header with its checked fields forced
// into range (for the old form, also what its loader knows it by) and its
// sample lengths cut to the bytes that follow. Pattern
// commands stay as the input has them, jumps out of the song included: the
// gate must make those harmless.
std::string MendMod(const uint8_t *d, size_t n)
{
    struct Form {
        const char *tag;
        unsigned channels;
    };
    static const Form Forms[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4},  {"4CHN", 4},  {"6CHN", 6},
                                 {"8CHN", 8}, {"2CHN", 2}, {"12CH", 12}, {"32CH", 32}, {"", 4}};
    const Form &form = Forms[(n > 1080 ? d[1080] : 0) % (sizeof Forms / sizeof Forms[0])];
    const bool old_form = form.tag[0] == '\0';
    const size_t samples = old_form ? 15 : 31;
    const size_t songlength_at = 20 + samples * 30;
    const size_t header = songlength_at + 2 + 128 + (old_form ? 0 : 4);
    std::string m(reinterpret_cast<const char *>(d), n);
    if (m.size() < header) {
        m.resize(header, '\0');
    }
    auto *u = reinterpret_cast<unsigned char *>(&m[0]);
    // A song name that begins like a WAV or an Ogg stream makes it one of those.
    if (m.compare(0, 4, "RIFF") == 0 || m.compare(0, 4, "OggS") == 0) {
        u[0] = 'm';
    }
    u[songlength_at] = static_cast<unsigned char>(1 + u[songlength_at] % 128);
    if (old_form) {
        // The old form is known by its restart byte, at least the song's length.
        u[songlength_at] = static_cast<unsigned char>(1 + u[songlength_at] % 127);
        u[songlength_at + 1] = 127;
    }
    unsigned patterns = 0;
    for (size_t i = songlength_at + 2; i < songlength_at + 2 + 128; i++) {
        u[i] = static_cast<unsigned char>(u[i] % 8); // few patterns: the rest of the bytes go to samples
        patterns = u[i] + 1u > patterns ? u[i] + 1u : patterns;
    }
    if (!old_form) {
        m.replace(header - 4, 4, form.tag);
    } else if (m.size() >= 1084) {
        m[1083] = '\0'; // no channel tag where the 31-sample form has one
    }
    const size_t need = header + patterns * 64 * 4 * form.channels;
    if (m.size() < need) {
        m.resize(need, '\0');
    }
    u = reinterpret_cast<unsigned char *>(&m[0]);
    size_t left = (m.size() - need) / 2; // words of sample data
    for (size_t s = 0; s < samples; s++) {
        unsigned char *h = u + 20 + s * 30;
        unsigned length = static_cast<unsigned>(h[22]) << 8 | h[23];
        length = length > left ? static_cast<unsigned>(left) : length;
        if (old_form) {
            h[24] = 0; // no finetune, and samples of at most 32768 words
            length = length > 32768 ? 32768 : length;
        }
        left -= length;
        h[22] = static_cast<unsigned char>(length >> 8);
        h[23] = static_cast<unsigned char>(length);
        unsigned start = static_cast<unsigned>(h[26]) << 8 | h[27];
        unsigned loop = static_cast<unsigned>(h[28]) << 8 | h[29];
        start = length ? start % length : 0;
        loop = loop > length - start ? length - start : loop;
        h[26] = static_cast<unsigned char>(start >> 8);
        h[27] = static_cast<unsigned char>(start);
        h[28] = static_cast<unsigned char>(loop >> 8);
        h[29] = static_cast<unsigned char>(loop);
    }
    return m;
}
bool SomethingPlaying()
{
    return Mix_PlayingMusic() != 0 || Mix_Playing(-1) != 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSoundInit("fuzz_sound_file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const FuzzSoundHere here;
    const bool music = (data[0] & 1) != 0;
    const char *list = music ? "M001 f.mod\n" : "S001 f.wav\n";
    std::string file(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] & 2) {
        file = music ? MendMod(data + 1, size - 1) : MendWav(data + 1, size - 1);
        std::size_t size_after = file.size();
        if (!DataFile_Check(music ? DataKind::Music : DataKind::Effect,
                            reinterpret_cast<unsigned char *>(&file[0]), &size_after, nullptr, nullptr)) {
            std::abort(); // mended, yet refused: the gate and the mending disagree
        }
    } else if (music) {
        FuzzMendOggCrcs(&file);
    }
    if (!FuzzSoundWrite(music ? "f.mod" : "f.wav", file) || !FuzzSoundWrite("snd.lst", list)) {
        return 0;
    }
    SoundInit();
    if (music) {
        SoundMusicOneshot(1);
        SoundMusic(1); // a second request: a failed track stays failed
    } else {
        SoundSE(1);
    }
    FuzzMix(PlayMs, SomethingPlaying);
    SoundFree();
    return 0;
}
