// Damaged and hostile data files, each the smallest that shows its fault,
// made in memory: PNGs with right checksums but a lying structure, WAVs
// whose format fields break the loader, a FLAC, a 41-byte RIFF/WAVE to use
// as music. Also the non-files: FIFOs, devices, links.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

#include "datafile.h"

namespace badfile {

inline void Be32(std::string &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(static_cast<char>((v >> s) & 0xff));
    }
}
inline void Le16(std::string &out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Le32(std::string &out, uint32_t v)
{
    Le16(out, v & 0xffff);
    Le16(out, v >> 16);
}

// ---- PNG ----

inline const std::string PngSignature = std::string("\x89PNG\r\n\x1a\n", 8);

// One chunk with its right CRC; `length` overrides the length field only.
inline std::string Chunk(const std::string &type, const std::string &body, int64_t length = -1)
{
    std::string out;
    Be32(out, static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(body.size()) : length));
    const std::string typed = type + body;
    out += typed;
    Be32(out, static_cast<uint32_t>(
                  DataFile_Crc32(reinterpret_cast<const unsigned char *>(typed.data()), typed.size())));
    return out;
}

inline std::string Ihdr(uint32_t w, uint32_t h, int depth = 8, int color = 2, int interlace = 0)
{
    std::string b;
    Be32(b, w);
    Be32(b, h);
    b += static_cast<char>(depth);
    b += static_cast<char>(color);
    b += '\0';
    b += '\0';
    b += static_cast<char>(interlace);
    return Chunk("IHDR", b);
}

// zlib stream of `raw` in stored blocks: no compressor needed.
inline std::string Stored(const std::string &raw)
{
    std::string z = "\x78\x01";
    size_t pos = 0;
    do {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z += static_cast<char>(pos + n == raw.size() ? 1 : 0);
        Le16(z, static_cast<unsigned>(n));
        Le16(z, static_cast<unsigned>(~n & 0xffff));
        z += raw.substr(pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char v : raw) {
        a = (a + v) % 65521u;
        b = (b + a) % 65521u;
    }
    Be32(z, (b << 16) | a);
    return z;
}

// A whole, good w x h RGB picture.
inline std::string Png(uint32_t w, uint32_t h)
{
    std::string raw;
    for (uint32_t y = 0; y < h; y++) {
        raw += '\0';
        for (uint32_t x = 0; x < w; x++) {
            raw += static_cast<char>(x * 9);
            raw += static_cast<char>(y * 7);
            raw += static_cast<char>(x ^ y);
        }
    }
    return PngSignature + Ihdr(w, h) + Chunk("IDAT", Stored(raw)) + Chunk("IEND", "");
}

// Signature, IHDR, a tEXt chunk, end of file: 48 bytes.
inline std::string PngTextThenEof()
{
    return (PngSignature + Ihdr(8, 8) + Chunk("tEXt", "Comment\0hi")).substr(0, 48);
}

// A chunk that says it holds 2 GB (just under libpng's own limit).
inline std::string PngChunk2Gb()
{
    return PngSignature + Ihdr(8, 8) + Chunk("tEXt", "Comment", 0x7fffff00) + Chunk("IEND", "");
}

// A 291-byte-sized file whose IDAT says 587 MB.
inline std::string PngIdatClaims587Mb()
{
    return PngSignature + Ihdr(8, 8) + Chunk("IDAT", Stored(std::string(200, '\0')), 587LL * 1024 * 1024) +
           Chunk("IEND", "");
}

// 16383 x 16383 declared: a gigabyte of pixels from a few bytes.
inline std::string PngBomb()
{
    return PngSignature + Ihdr(16383, 16383, 8, 6) + Chunk("IDAT", Stored(std::string(20000, '\0'))) +
           Chunk("IEND", "");
}

// ---- WAV ----

struct WavFormat {
    unsigned tag = 1, channels = 1;
    uint32_t rate = 22050;
    unsigned bits = 16;
    int align = -1;        // -1: right for channels and bits
    int64_t byterate = -1; // -1: right for rate and align
};

// A RIFF/WAVE file of these chunks: any before "fmt ", then "fmt " and "data".
inline std::string WavOf(const std::string &before_fmt, const std::string &fmt, const std::string &data)
{
    std::string body = "WAVE" + before_fmt + "fmt ";
    Le32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt + "data";
    Le32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    Le32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

inline std::string Wav(const WavFormat &f, const std::string &before_fmt = "", unsigned frames = 64)
{
    const unsigned align = f.align >= 0 ? static_cast<unsigned>(f.align) : f.channels * f.bits / 8;
    std::string fmt;
    Le16(fmt, f.tag);
    Le16(fmt, f.channels);
    Le32(fmt, f.rate);
    Le32(fmt, static_cast<uint32_t>(f.byterate >= 0 ? f.byterate : int64_t{f.rate} * align));
    Le16(fmt, align);
    Le16(fmt, f.bits);
    std::string data;
    for (unsigned i = 0; i < frames * (align ? align : 2); i++) {
        data += static_cast<char>((i / 8) % 2 ? 0x30 : 0xd0);
    }
    return WavOf(before_fmt, fmt, data);
}

inline std::string RiffChunk(const std::string &id, const std::string &body)
{
    std::string out = id;
    Le32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// ADPCM effects as the usual encoders write them: blocks of `align` bytes
// whose sample nibbles swing up and down, so that they decode to a loud
// wave. `index` is each block's predictor (MS) or step index (IMA).
struct Adpcm {
    unsigned tag = 0x11; // 0x11 IMA, 2 MS
    unsigned channels = 1;
    unsigned align = 256;
    int block_samples = -1; // -1: what the block holds
    unsigned blocks = 8;
    unsigned index = 0;
    unsigned coefficients = 7; // MS only
};

inline std::string AdpcmWav(const Adpcm &a)
{
    const bool ms = a.tag == 2;
    const unsigned header = (ms ? 7 : 4) * a.channels;
    const unsigned coded = a.align - header;
    const unsigned samples =
        a.block_samples >= 0 ? static_cast<unsigned>(a.block_samples) : (ms ? 2 : 1) + coded * 2 / a.channels;
    std::string fmt;
    Le16(fmt, a.tag);
    Le16(fmt, a.channels);
    Le32(fmt, 22050);
    Le32(fmt, 22050 * a.align / (samples ? samples : 1));
    Le16(fmt, a.align);
    Le16(fmt, 4);
    if (ms) {
        static const int Coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                               {240, 0}, {460, -208}, {392, -232}};
        Le16(fmt, 4 + 4 * a.coefficients); // extra bytes
        Le16(fmt, samples);
        Le16(fmt, a.coefficients);
        for (unsigned i = 0; i < a.coefficients; i++) {
            Le16(fmt, static_cast<unsigned>(Coefficients[i % 7][0]) & 0xffff);
            Le16(fmt, static_cast<unsigned>(Coefficients[i % 7][1]) & 0xffff);
        }
    } else {
        Le16(fmt, 2);
        Le16(fmt, samples);
    }
    std::string data;
    for (unsigned b = 0; b < a.blocks; b++) {
        std::string block;
        if (ms) {
            for (unsigned c = 0; c < a.channels; c++) {
                block += static_cast<char>(a.index);
            }
            for (unsigned c = 0; c < a.channels; c++) {
                Le16(block, 400); // delta
            }
            for (unsigned c = 0; c < 2 * a.channels; c++) {
                Le16(block, 0); // the first two samples
            }
        } else {
            for (unsigned c = 0; c < a.channels; c++) {
                Le16(block, 0);
                block += static_cast<char>(a.index);
                block += '\0';
            }
        }
        for (unsigned i = 0; block.size() < a.align; i++) {
            block += static_cast<char>((i / 4) % 2 ? 0x77 : 0xff); // +7 +7, then -7 -7
        }
        data += block;
    }
    return WavOf("", fmt, data);
}

// A FLAC stream header and the start of a frame: 55 bytes.
inline std::string Flac55()
{
    std::string f = "fLaC";
    f += std::string("\x80\x00\x00\x22", 4); // last metadata block: STREAMINFO, 34 bytes
    f += std::string("\x00\x10\x00\x10\x00\x00\x00\x00\x00\x00\x0a\xc4\x40\xf0", 14);
    f += std::string(20, '\0');
    f += std::string("\xff\xf8\x69\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13);
    return f.substr(0, 55);
}

// The start of a RIFF/WAVE file, 41 bytes: fmt and a data header, no sound.
inline std::string RiffWave41()
{
    return Wav(WavFormat{}, "", 0).substr(0, 41);
}

// ---- files and descriptors ----

inline void Write(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Open descriptors of this process.
inline int FdCount()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) {
        return -1;
    }
    while (dirent *e = readdir(d)) {
        n += e->d_name[0] != '.';
    }
    closedir(d);
    return n - 1; // the one opendir holds
}

} // namespace badfile
