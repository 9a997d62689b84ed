// The Ogg Vorbis checker: every page whole and inside the file.
#include "datafile_check.h"

// Every page whole and inside the file, the first one the beginning of a
// Vorbis stream; the decoder checks the packets and their checksums itself.
int CheckOgg(const unsigned char *data, std::size_t size, DataRefusal *why)
{
    constexpr std::size_t PageHeader = 27;
    constexpr std::size_t IdentAt = PageHeader + 1;
    constexpr std::size_t IdentSize = 30;
    if (size < IdentAt + IdentSize || !Is(data, "OggS") || data[4] != 0 || (data[5] & 2) == 0 ||
        data[26] != 1 || data[27] != IdentSize || data[IdentAt] != 1 ||
        std::memcmp(data + IdentAt + 1, "vorbis", 6) != 0) {
        REFUSE("not an Ogg Vorbis stream");
    }
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < PageHeader || !Is(data + pos, "OggS") || data[pos + 4] != 0) {
            REFUSE("Ogg page at byte %zu is damaged or cut short", pos);
        }
        const std::size_t segments = data[pos + 26];
        if (size - pos - PageHeader < segments) {
            REFUSE("Ogg data cut short at byte %zu", size);
        }
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; i++) {
            body += data[pos + PageHeader + i];
        }
        if (size - pos - PageHeader - segments < body) {
            REFUSE("Ogg data cut short at byte %zu", size);
        }
        pos += PageHeader + segments + body;
    }
    return 1;
}
