// The Ogg Vorbis checker. The decoder reads every stream of a file and
// unpacks each one's codebooks when the track opens, and the mixer converts
// each stream's rate on the mixing thread; so the check makes sure the
// decoder sees exactly the pages checked (one stream, in order, each page
// whole with its right checksum), that the rate and channels are ones both
// SDL 1.2 and sdl12-compat convert right, and that the codebooks are small
// enough to unpack before the decoder is asked to.
#include "datafile_check.h"

#include <vector>

namespace {

constexpr std::size_t PageHeader = 27;
constexpr std::size_t IdentAt = PageHeader + 1;
constexpr std::size_t IdentSize = 30;

// Converted on the mixing thread to the mixer's 22050 Hz. SDL 1.2's
// converter halves or doubles up to its nine filters, one of them taken by
// mono: past 11,289,599 Hz (mono) or 22,579,199 Hz (stereo), or under 44 Hz
// (mono) or 22 Hz (stereo), it runs off its filter table and crashes.
// sdl12-compat refuses 4,194,303 Hz and over, and the mixer then writes past
// the buffer it sized by the refusal. Inside these bounds every rate played
// on both; encoders write 8 to 192 kHz.
constexpr std::uint32_t RateMin = 1000;
constexpr std::uint32_t RateMax = 192000;
// Mono and stereo mix right on both. Six channels reach the right speaker
// as the centre on SDL 1.2 and as a blend of all six on sdl12-compat (the
// decoder's channel order is not SDL's), four as the rear pair: so no more.
constexpr unsigned ChannelsMax = 2;

// What the decoder allocates for its codebooks grows with their entries
// and values (entries times dimensions), and it sorts each book on the
// stack, 12 bytes an entry. Encoders write at most 44 books of at most 6,561
// entries and 52,488 values, 63,654 values in all (libvorbisenc through sox
// and oggenc, every quality, 8 to 192 kHz, mono and stereo). These bounds
// keep the decoder's codebooks under 30 MB.
constexpr std::uint32_t BookEntriesMax = 65536;
constexpr std::uint64_t BookValuesMax = 524288;
constexpr std::uint64_t SetupValuesMax = 1048576;

constexpr std::array<std::uint32_t, 256> MakeOggCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; n++) {
        std::uint32_t c = n << 24;
        for (int k = 0; k < 8; k++) {
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> OggCrcTable = MakeOggCrcTable();

std::uint32_t CrcOf(std::uint32_t crc, const unsigned char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; i++) {
        crc = (crc << 8) ^ OggCrcTable[((crc >> 24) ^ data[i]) & 0xff];
    }
    return crc;
}

// A page's checksum, taken with its own checksum field as zero.
std::uint32_t PageCrc(const unsigned char *page, std::size_t size)
{
    constexpr unsigned char Zero[4] = {};
    const std::uint32_t crc = CrcOf(CrcOf(0, page, 22), Zero, 4);
    return CrcOf(crc, page + 26, size - 26);
}

int Ilog(std::uint64_t v)
{
    int n = 0;
    for (; v > 0; v >>= 1) {
        n++;
    }
    return n;
}

// Vorbis reads its headers least significant bit first; a read past the
// end gives zeros and marks the reader as run out.
struct Bits {
    const unsigned char *data;
    std::size_t size;
    std::uint64_t at; // bits
    bool out;

    std::uint32_t Get(int count)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < count; i++, at++) {
            if (at / 8 >= size) {
                out = true;
                return 0;
            }
            v |= static_cast<std::uint32_t>((data[at / 8] >> (at % 8)) & 1) << i;
        }
        return v;
    }
    // Skips `count` bits; false (and run out) when there are not so many.
    bool Skip(std::uint64_t count)
    {
        if (count > std::uint64_t{size} * 8 - at) {
            out = true;
            return false;
        }
        at += count;
        return true;
    }
};

// The number of values a lookup of type 1 holds: the greatest v whose
// dim-th power is at most `entries`, as the decoder counts them.
std::uint64_t LatticeValues(std::uint32_t entries, unsigned dim)
{
    if (entries < 1 || dim == 0) {
        return 0;
    }
    if (dim == 1) {
        return entries;
    }
    auto fits = [&](std::uint64_t v) {
        std::uint64_t p = 1;
        for (unsigned i = 0; i < dim; i++) {
            p *= v;
            if (p > entries) {
                return false;
            }
        }
        return true;
    };
    std::uint64_t v = 1;
    while (fits(v + 1)) {
        v++;
    }
    return v;
}

// A book's codewords must fill its tree exactly, as the decoder builds it:
// their shares of the tree (a codeword of n bits takes 2^-n) must add up
// to one, bar a book of one 1-bit codeword. (For every length list this is
// what the decoder's own walk accepts, but the walk costs up to 32 steps a
// codeword.) The decoder unpacks a book that fails and only finds out when
// it sets its books up to decode; a failed set-up is tried again at the
// next read, which then decodes with the books it could not build (zeroed:
// a division by zero on the mixing thread).
struct CodeTree {
    static constexpr std::uint64_t Whole = std::uint64_t{1} << 32;
    std::uint64_t taken = 0; // in 2^-32 of the tree
    std::uint32_t used = 0;
    unsigned first = 0; // the first codeword's length

    void Add(unsigned length, std::uint32_t count) // length 1 to 32
    {
        if (count > 0 && used == 0) {
            first = length;
        }
        used += count;
        taken += std::uint64_t{count} << (32 - length);
    }
    bool Overfilled() const
    {
        return taken > Whole;
    }
    // A book of no codewords is never built, so it cannot fail.
    bool Builds() const
    {
        return used == 0 || (used == 1 && first == 1) || taken == Whole;
    }
};

// Reads the setup header's codebooks, refusing before any length list is
// walked when a book, or all of them together, would cost too much.
int CheckCodebooks(const unsigned char *packet, std::size_t size, DataRefusal *why)
{
    if (size < 8 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
        REFUSE("the third Vorbis header is not the setup header");
    }
    Bits b{packet + 7, size - 7, 0, false};
    const unsigned books = b.Get(8) + 1;
    std::uint64_t values = 0;
    for (unsigned n = 0; n < books && !b.out; n++) {
        if (b.Get(24) != 0x564342) {
            REFUSE("Vorbis codebook %u is damaged", n);
        }
        const unsigned dim = b.Get(16);
        const std::uint32_t entries = b.Get(24);
        if (Ilog(dim) + Ilog(entries) > 24) {
            REFUSE("Vorbis codebook %u is damaged", n); // as the decoder has it
        }
        if (entries > BookEntriesMax) {
            REFUSE("Vorbis codebook %u has %u entries, over the %u a book may have", n, entries,
                   BookEntriesMax);
        }
        const std::uint64_t cost = std::uint64_t{entries} * (dim > 0 ? dim : 1);
        if (cost > BookValuesMax) {
            REFUSE("Vorbis codebook %u has %llu values, over the %llu a book may have", n,
                   static_cast<unsigned long long>(cost), static_cast<unsigned long long>(BookValuesMax));
        }
        values += cost;
        if (values > SetupValuesMax) {
            REFUSE("the Vorbis codebooks have over %llu values",
                   static_cast<unsigned long long>(SetupValuesMax));
        }
        CodeTree tree;
        if (b.Get(1) == 0) {
            const bool sparse = b.Get(1) != 0;
            for (std::uint32_t i = 0; i < entries && !b.out && !tree.Overfilled(); i++) {
                if (!sparse || b.Get(1) != 0) {
                    tree.Add(b.Get(5) + 1, 1);
                }
            }
        } else {
            std::uint32_t length = b.Get(5) + 1;
            for (std::uint32_t i = 0; i < entries && !b.out; length++) {
                const std::uint32_t run = b.Get(Ilog(entries - i));
                if (length > 32 || run > entries - i) {
                    REFUSE("Vorbis codebook %u is damaged", n);
                }
                tree.Add(length, run);
                i += run;
            }
        }
        if (!b.out && !tree.Builds()) {
            REFUSE("Vorbis codebook %u has codeword lengths that build no tree", n);
        }
        const unsigned lookup = b.Get(4);
        if (lookup == 1 || lookup == 2) {
            b.Skip(64); // minimum and delta
            const unsigned bits = b.Get(4) + 1;
            b.Get(1);
            const std::uint64_t count =
                lookup == 1 ? LatticeValues(entries, dim) : std::uint64_t{entries} * dim;
            b.Skip(count * bits);
        } else if (lookup != 0) {
            REFUSE("Vorbis codebook %u is damaged", n);
        }
    }
    if (b.out) {
        REFUSE("the Vorbis setup header is cut short");
    }
    return 1;
}

// The identification header, in the first page's one packet.
int CheckIdentification(const unsigned char *data, DataRefusal *why)
{
    const unsigned channels = data[IdentAt + 11];
    const std::uint32_t rate = Le32(data + IdentAt + 12);
    if (channels < 1 || channels > ChannelsMax) {
        REFUSE("Vorbis stream of %u channels: only mono and stereo mix right", channels);
    }
    if (rate < RateMin || rate > RateMax) {
        REFUSE("Vorbis stream at %u Hz, outside the %u to %u Hz the mixer converts", rate, RateMin, RateMax);
    }
    return 1;
}

} // namespace

int CheckOgg(const unsigned char *data, std::size_t size, DataRefusal *why)
{
    if (size < IdentAt + IdentSize || !Is(data, "OggS") || data[4] != 0 || (data[5] & 2) == 0 ||
        data[26] != 1 || data[27] != IdentSize || data[IdentAt] != 1 ||
        std::memcmp(data + IdentAt + 1, "vorbis", 6) != 0) {
        REFUSE("not an Ogg Vorbis stream");
    }
    if (!CheckIdentification(data, why)) {
        return 0;
    }
    const std::uint32_t serial = Le32(data + 14);
    std::uint32_t sequence = Le32(data + 18); // pages count on from the first
    bool ended = false;
    // The comment and setup headers follow the identification, each in as
    // many pages as it needs; packets are the segments up to one under 255.
    unsigned headers = 1;
    std::vector<unsigned char> packet;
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
        const std::size_t page_size = PageHeader + segments + body;
        const unsigned flags = data[pos + 5];
        // A chained or a second interleaved stream: the decoder would open
        // each, at its own rate, with its own codebooks.
        if (ended || (pos > 0 && (flags & 2) != 0) || Le32(data + pos + 14) != serial) {
            REFUSE("a second Ogg stream at byte %zu: only one is played", pos);
        }
        // The decoder skips a page it cannot trust and joins what is left:
        // so every page must be the one that was checked.
        if (Le32(data + pos + 18) != sequence) {
            REFUSE("Ogg page at byte %zu is out of order", pos);
        }
        if (Le32(data + pos + 22) != PageCrc(data + pos, page_size)) {
            REFUSE("Ogg page at byte %zu has a wrong checksum", pos);
        }
        ended = (flags & 4) != 0;
        if (pos > 0 && headers < 3) {
            if (((flags & 1) != 0) != !packet.empty()) {
                REFUSE("a Vorbis header is broken at byte %zu", pos);
            }
            const unsigned char *segment = data + pos + PageHeader + segments;
            for (std::size_t i = 0; i < segments && headers < 3; i++) {
                const unsigned lacing = data[pos + PageHeader + i];
                packet.insert(packet.end(), segment, segment + lacing);
                segment += lacing;
                if (lacing == 255) {
                    continue;
                }
                if (headers == 1 && (packet.size() < 7 || packet[0] != 3 ||
                                     std::memcmp(packet.data() + 1, "vorbis", 6) != 0)) {
                    REFUSE("the second Vorbis header is not the comment header");
                }
                if (headers == 2 && !CheckCodebooks(packet.data(), packet.size(), why)) {
                    return 0;
                }
                headers++;
                packet.clear();
            }
        }
        sequence++;
        pos += page_size;
    }
    if (headers < 3) {
        REFUSE("the Vorbis headers are cut short");
    }
    return 1;
}
