// The smallest music the game takes: a four-channel "M.K." tracker module
// of one pattern (about 7.7 s at the default speed) whose first note plays a
// looped square wave, written where the test runs.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace modfix {

inline std::string Module(unsigned sample_words = 1000)
{
    std::string m(20, '\0'); // song name
    m.replace(0, 4, "test");
    for (int s = 0; s < 31; s++) {
        std::string h(30, '\0');
        const unsigned words = s == 0 ? sample_words : 0;
        h[22] = static_cast<char>(words >> 8);
        h[23] = static_cast<char>(words & 0xff);
        h[25] = s == 0 ? 64 : 0; // volume
        const unsigned loop = s == 0 ? sample_words : 1;
        h[28] = static_cast<char>(loop >> 8);
        h[29] = static_cast<char>(loop & 0xff);
        m += h;
    }
    m += static_cast<char>(1);   // song length: one position
    m += static_cast<char>(127); // restart byte, as trackers write it
    m += std::string(128, '\0'); // every position plays pattern 0
    m += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    // Row 0, channel 0: sample 1 at period 428.
    pattern[0] = 0x01;
    pattern[1] = static_cast<char>(0xAC);
    pattern[2] = 0x10;
    m += pattern;
    for (unsigned i = 0; i < 2 * sample_words; i++) {
        m += static_cast<char>((i / 16) % 2 ? 60 : -60);
    }
    return m;
}

inline void WriteModule(const std::string &path, unsigned sample_words = 1000)
{
    std::ofstream(path, std::ios::binary) << Module(sample_words);
}

} // namespace modfix
