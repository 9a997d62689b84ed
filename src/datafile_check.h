// Shared by the gate's files and no one else: the byte readers, the CRC
// table, the refusal macro, and each format's checker. The public way in is
// datafile.h.
#pragma once

#include "datafile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint32_t Be32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

inline unsigned Be16(const unsigned char *p)
{
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

inline std::uint32_t Le32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[0]);
}

inline unsigned Le16(const unsigned char *p)
{
    return static_cast<unsigned>(p[1]) << 8 | p[0];
}

inline void PutBe32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void PutLe32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline bool Is(const unsigned char *p, const char *tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// A refusal: 0, with the reason said when there is somewhere to say it.
#define REFUSE(...)                                                                                          \
    do {                                                                                                     \
        DataRefusal_Say(why, __VA_ARGS__);                                                                   \
        return 0;                                                                                            \
    } while (0)

// The table is built by the compiler, so the checks share no state at run
// time and may run on any thread.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; n++) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; k++) {
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
inline constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

// Each checker gives 1 when the library may have the bytes, and may mend
// harmless faults in place; `file` receives the form found and, for sounds,
// the frames and rate.

// datafile_picture.cpp: PNG (only the chunks the game needs are kept, so
// *size may shrink) or the plain BMP that SDL writes.
int CheckPicture(unsigned char *data, std::size_t *size, DataFile *file, DataRefusal *why);
// A checked PNG with its image data cut into pieces, in a new buffer;
// nullptr when nothing needs cutting or there is no memory for it.
unsigned char *SplitImageData(const unsigned char *data, std::size_t size, std::size_t *out_size);

// datafile_wav.cpp: RIFF/WAVE; `pcm_only` for music, which the mixer
// streams from PCM alone. Only the header, "fmt " and "data" are kept, so
// *size may shrink.
int CheckWav(unsigned char *data, std::size_t *size, bool pcm_only, DataFile *file, DataRefusal *why);

// datafile_mod.cpp: a tracker module, its header clamped and its jumps out
// of the song cleared.
int CheckMod(unsigned char *data, std::size_t size, DataRefusal *why);

// datafile_ogg.cpp: Ogg Vorbis, one stream only, at a rate and with channels
// the mixer converts right and codebooks the decoder unpacks in bounds.
int CheckOgg(const unsigned char *data, std::size_t size, DataRefusal *why);
