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
struct Shape {
    std::string tag = "M.K.";
    unsigned channels = 4;
    unsigned songlength = 1;
    std::vector<Cell> cells;
    unsigned sample_words = 1000;
};

inline std::string Module(const Shape &shape)
{
    const bool old_form = shape.tag.empty();
    std::string m(20, '\0'); // song name
    m.replace(0, 4, "test");
    for (int s = 0; s < (old_form ? 15 : 31); s++) {
        std::string h(30, '\0');
        const unsigned words = s == 0 ? shape.sample_words : 0;
        h[22] = static_cast<char>(words >> 8);
        h[23] = static_cast<char>(words & 0xff);
        h[25] = s == 0 ? 64 : 0; // volume
        const unsigned loop = s == 0 ? shape.sample_words : 1;
        h[28] = static_cast<char>(loop >> 8);
        h[29] = static_cast<char>(loop & 0xff);
        m += h;
    }
    m += static_cast<char>(shape.songlength);
    m += static_cast<char>(127); // restart byte, as trackers write it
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
