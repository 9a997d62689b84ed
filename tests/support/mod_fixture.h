// The smallest music the game takes: a tracker module (four channels,
// "M.K.", unless told otherwise) of one pattern (about 7.7 s at the default speed) whose first note plays a
// looped square wave, written where the test runs.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace modfix {

// One effect command in a cell of pattern 0.
struct Cell {
    unsigned row, channel, effect, param;
};

// The shape of a module: its tag ("" for the old 15-sample form, which has
// no tag and always four channels), channels, song length and commands.
// The song and the first sample have no names unless given; the first
// sample loops whole unless told otherwise (loop_words 0: the whole sample).
struct Shape {
    std::string tag = "M.K.";
    unsigned channels = 4;
    unsigned songlength = 1;
    std::vector<Cell> cells;
    unsigned sample_words = 1000;
    unsigned loop_start = 0;
    unsigned loop_words = 0;
    unsigned restart = 127;  // as trackers write it
    std::string song_name;   // at most 20 bytes
    std::string sample_name; // the first sample's, at most 22 bytes
};

inline void PutBe16(std::string &h, std::size_t at, unsigned v)
{
    h[at] = static_cast<char>(v >> 8);
    h[at + 1] = static_cast<char>(v & 0xff);
}

inline std::string Module(const Shape &shape)
{
    const bool old_form = shape.tag.empty();
    std::string m(20, '\0');
    m.replace(0, shape.song_name.size(), shape.song_name);
    for (int s = 0; s < (old_form ? 15 : 31); s++) {
        std::string h(30, '\0');
        if (s == 0) {
            h.replace(0, shape.sample_name.size(), shape.sample_name);
        }
        PutBe16(h, 22, s == 0 ? shape.sample_words : 0);
        h[25] = s == 0 ? 64 : 0; // volume
        PutBe16(h, 26, s == 0 ? shape.loop_start : 0);
        PutBe16(h, 28, s != 0 ? 1 : (shape.loop_words ? shape.loop_words : shape.sample_words));
        m += h;
    }
    m += static_cast<char>(shape.songlength);
    m += static_cast<char>(shape.restart);
    m += std::string(128, '\0'); // every position plays pattern 0
    m += shape.tag;
    std::string pattern(64 * shape.channels * 4, '\0');
    // Row 0, channel 0: sample 1 at period 428.
    pattern[0] = 0x01;
    pattern[1] = static_cast<char>(0xAC);
    pattern[2] = 0x10;
    for (const Cell &c : shape.cells) {
        const std::size_t at = (std::size_t{c.row} * shape.channels + c.channel) * 4;
        pattern[at + 2] = static_cast<char>((pattern[at + 2] & 0xf0) | c.effect);
        pattern[at + 3] = static_cast<char>(c.param);
    }
    m += pattern;
    for (unsigned i = 0; i < 2 * shape.sample_words; i++) {
        m += static_cast<char>((i / 16) % 2 ? 60 : -60);
    }
    return m;
}

inline std::string Module(unsigned sample_words = 1000)
{
    Shape shape;
    shape.sample_words = sample_words;
    return Module(shape);
}

// Row 0 jumps to position 255 of a two-position song and, on a later
// channel, breaks to row 0: the player read far past its position table.
inline std::string JumpBreakModule()
{
    Shape shape;
    shape.songlength = 2;
    shape.cells = {{0, 0, 0xB, 0xFF}, {0, 1, 0xD, 0x00}};
    return Module(shape);
}

inline void WriteModule(const std::string &path, unsigned sample_words = 1000)
{
    std::ofstream(path, std::ios::binary) << Module(sample_words);
}

} // namespace modfix
