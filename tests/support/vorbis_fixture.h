// Ogg Vorbis music made in memory. `Vorbis(shape)` writes every byte itself
// (no library needed): the three headers with the codebooks the shape asks
// for, then packets of silence that the real decoder plays, each page with
// its right checksum. So a test can make the files a modder or an attacker
// would: any rate or channel count in the header, codebooks of any size,
// chains of streams, pages out of order. `VorbisOfASecond` is a real tone,
// encoded with libvorbisenc where the build found it (BRUSHWAG_HAVE_VORBISENC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifdef BRUSHWAG_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>

#include <cmath>
#endif

namespace badfile {

// The checksum of an Ogg page (polynomial 0x04c11db7, not reflected), taken
// with the checksum field zero.
inline std::uint32_t OggCrc(const std::string &page)
{
    std::uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= static_cast<std::uint32_t>(c) << 24;
        for (int k = 0; k < 8; k++) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
    }
    return crc;
}

// Vorbis packs its headers least significant bit first.
class VorbisBits {
  public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = 0; i < bits; i++, bit_++) {
            if (bit_ % 8 == 0) {
                bytes_.push_back('\0');
            }
            if ((value >> i) & 1) {
                bytes_.back() = static_cast<char>(bytes_.back() | (1 << (bit_ % 8)));
            }
        }
    }
    void Text(const std::string &s)
    {
        for (unsigned char c : s) {
            Put(c, 8);
        }
    }
    const std::string &Bytes() const
    {
        return bytes_;
    }

  private:
    std::string bytes_;
    long bit_ = 0;
};

inline int VorbisIlog(std::uint32_t v)
{
    int n = 0;
    for (; v > 0; v >>= 1) {
        n++;
    }
    return n;
}

struct VorbisBook {
    std::uint32_t entries = 2;
    unsigned dim = 1;
    int lookup = 0; // 0 none; 1 or 2: that lookup type, with values of 1 bit
    // Codewords that fill the tree; or else all of one length, too long for
    // their number, which the decoder unpacks whole and only then refuses.
    bool complete = true;
    // Or these codeword lengths, one an entry, unordered (0: an unused entry,
    // which makes the book sparse); `entries` is then their number.
    std::vector<unsigned> lengths;
};

inline VorbisBook Book(std::uint32_t entries, unsigned dim = 1, int lookup = 0, bool complete = true)
{
    VorbisBook book;
    book.entries = entries;
    book.dim = dim;
    book.lookup = lookup;
    book.complete = complete;
    return book;
}

// Codeword lengths in order, making a complete tree the decoder accepts
// (any number of entries): a run one bit shorter, then the rest.
inline void PutVorbisBook(VorbisBits &b, const VorbisBook &book)
{
    b.Put(0x564342, 24);
    b.Put(book.dim, 16);
    if (!book.lengths.empty()) {
        b.Put(static_cast<std::uint32_t>(book.lengths.size()), 24);
        b.Put(0, 1); // unordered
        bool sparse = false;
        for (unsigned length : book.lengths) {
            sparse = sparse || length == 0;
        }
        b.Put(sparse ? 1 : 0, 1);
        for (unsigned length : book.lengths) {
            if (sparse) {
                b.Put(length > 0 ? 1 : 0, 1);
            }
            if (length > 0) {
                b.Put(length - 1, 5);
            }
        }
        b.Put(0, 4); // no lookup
        return;
    }
    b.Put(book.entries, 24);
    b.Put(1, 1); // ordered
    // 2^(k-1) < entries <= 2^k: `shorter` codewords of k - 1 bits, the rest of k.
    const int k = book.entries > 1 ? VorbisIlog(book.entries - 1) : 1;
    const std::uint32_t shorter =
        book.entries > 1 && book.complete ? (std::uint32_t{1} << k) - book.entries : 0;
    b.Put(static_cast<std::uint32_t>(shorter > 0 ? k - 2 : book.complete ? k - 1 : k), 5);
    if (shorter > 0) {
        b.Put(shorter, VorbisIlog(book.entries));
    }
    b.Put(book.entries - shorter, VorbisIlog(book.entries - shorter));
    b.Put(static_cast<std::uint32_t>(book.lookup), 4);
    if (book.lookup == 1 || book.lookup == 2) {
        b.Put(0, 32); // minimum
        b.Put(0, 32); // delta
        b.Put(0, 4);  // values of 1 bit
        b.Put(0, 1);  // not a sequence
        std::uint64_t values = book.entries;
        if (book.lookup == 1) {
            // The greatest v with v^dim <= entries.
            std::uint64_t v = 1;
            auto fits = [&](std::uint64_t x) {
                std::uint64_t p = 1;
                for (unsigned i = 0; i < book.dim; i++) {
                    p *= x;
                    if (p > book.entries) {
                        return false;
                    }
                }
                return true;
            };
            while (fits(v + 1)) {
                v++;
            }
            values = book.dim == 0 ? 0 : v;
        } else {
            values *= book.dim;
        }
        for (std::uint64_t i = 0; i < values; i++) {
            b.Put(0, 1);
        }
    }
}

struct VorbisShape {
    std::uint32_t rate = 22050;
    unsigned channels = 1;
    std::vector<VorbisBook> books = std::vector<VorbisBook>(1); // one of two entries
    unsigned packets = 200;                                     // of silence, 128 samples each
    std::uint32_t serial = 1;
    std::size_t comment_bytes = 0;
};

inline std::string VorbisIdentification(const VorbisShape &s)
{
    VorbisBits b;
    b.Put(1, 8);
    b.Text("vorbis");
    b.Put(0, 32); // version
    b.Put(s.channels, 8);
    b.Put(s.rate, 32);
    b.Put(0, 32); // bit rates: not said
    b.Put(0, 32);
    b.Put(0, 32);
    b.Put(8, 4);  // short blocks of 256 samples
    b.Put(11, 4); // long blocks of 2048
    b.Put(1, 1);
    return b.Bytes();
}

// With one comment of `bytes` bytes when asked (cover pictures make
// comments longer than a page).
inline std::string VorbisComment(std::size_t bytes = 0)
{
    VorbisBits b;
    b.Put(3, 8);
    b.Text("vorbis");
    b.Put(4, 32);
    b.Text("test");
    b.Put(bytes > 0 ? 1 : 0, 32);
    if (bytes > 0) {
        const std::string text = "A=" + std::string(bytes > 2 ? bytes - 2 : 0, 'x');
        b.Put(static_cast<std::uint32_t>(text.size()), 32);
        b.Text(text);
    }
    b.Put(1, 1);
    return b.Bytes();
}

// The codebooks, then the least the decoder needs: one floor (type 1, no
// partitions), one residue using book 0 to classify, one mapping, one mode
// of short blocks. Every channel's floor is then "unused" in the packet of
// one zero byte, which decodes as silence.
inline std::string VorbisSetup(const VorbisShape &s)
{
    VorbisBits b;
    b.Put(5, 8);
    b.Text("vorbis");
    b.Put(static_cast<std::uint32_t>(s.books.size() - 1), 8);
    for (const VorbisBook &book : s.books) {
        PutVorbisBook(b, book);
    }
    b.Put(0, 6); // one time-domain entry
    b.Put(0, 16);
    b.Put(0, 6); // one floor
    b.Put(1, 16);
    b.Put(0, 5); // no partitions
    b.Put(0, 2); // multiplier 1
    b.Put(8, 4); // range bits
    b.Put(0, 6); // one residue
    b.Put(0, 16);
    b.Put(0, 24);  // begin
    b.Put(0, 24);  // end
    b.Put(31, 24); // partitions of 32
    b.Put(0, 6);   // one classification
    b.Put(0, 8);   // classified by book 0
    b.Put(0, 3);   // no cascade
    b.Put(0, 1);
    b.Put(0, 6); // one mapping
    b.Put(0, 16);
    b.Put(0, 1); // one submap
    b.Put(0, 1); // no coupling
    b.Put(0, 2);
    b.Put(0, 8); // its time entry
    b.Put(0, 8); // floor 0
    b.Put(0, 8); // residue 0
    b.Put(0, 6); // one mode
    b.Put(0, 1); // short blocks
    b.Put(0, 16);
    b.Put(0, 16);
    b.Put(0, 8); // mapping 0
    b.Put(1, 1);
    return b.Bytes();
}

struct OggPacket {
    std::string bytes;
    std::int64_t granule;
};

// One logical stream's pages: the first packet alone on the first page (as
// Vorbis wants), the next two after it, the rest on pages of at most
// `per_page` packets; a packet longer than a page goes on in the next.
inline std::string OggPages(const std::vector<OggPacket> &packets, std::uint32_t serial,
                            unsigned per_page = 40)
{
    struct Page {
        std::string lacing, body;
        std::int64_t granule = -1; // of the last packet ending here
        bool continued = false;
    };
    std::vector<Page> pages;
    auto fresh = [&](bool continued) {
        pages.emplace_back();
        pages.back().continued = continued;
    };
    for (std::size_t i = 0; i < packets.size(); i++) {
        if (i <= 1 || i == 3 || (i > 3 && (i - 3) % per_page == 0)) {
            fresh(false);
        }
        const std::string &p = packets[i].bytes;
        for (std::size_t at = 0;;) {
            if (pages.back().lacing.size() == 255) {
                fresh(true);
            }
            const std::size_t len = p.size() - at < 255 ? p.size() - at : 255;
            pages.back().lacing += static_cast<char>(len);
            pages.back().body += p.substr(at, len);
            at += len;
            if (len < 255) {
                pages.back().granule = packets[i].granule;
                break;
            }
        }
    }
    std::string out;
    for (std::size_t n = 0; n < pages.size(); n++) {
        const Page &g = pages[n];
        std::string page = "OggS";
        page += '\0';
        page += static_cast<char>((g.continued ? 1 : 0) | (n == 0 ? 2 : 0) | (n + 1 == pages.size() ? 4 : 0));
        for (int i = 0; i < 8; i++) {
            page += static_cast<char>((static_cast<std::uint64_t>(g.granule) >> (8 * i)) & 0xff);
        }
        for (std::uint32_t v : {serial, static_cast<std::uint32_t>(n), 0u}) {
            for (int i = 0; i < 4; i++) {
                page += static_cast<char>((v >> (8 * i)) & 0xff);
            }
        }
        page += static_cast<char>(g.lacing.size());
        page += g.lacing + g.body;
        const std::uint32_t crc = OggCrc(page);
        for (int i = 0; i < 4; i++) {
            page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
        }
        out += page;
    }
    return out;
}

inline std::string Vorbis(const VorbisShape &s = VorbisShape{})
{
    std::vector<OggPacket> packets = {
        {VorbisIdentification(s), 0}, {VorbisComment(s.comment_bytes), 0}, {VorbisSetup(s), 0}};
    for (unsigned i = 0; i < s.packets; i++) {
        packets.push_back({std::string(1, '\0'), std::int64_t{128} * i});
    }
    return OggPages(packets, s.serial);
}

// The pages of an Ogg file, as they lie in it (a file cut inside a page
// loses that page).
inline std::vector<std::string> OggPagesOf(const std::string &file)
{
    std::vector<std::string> pages;
    std::size_t pos = 0;
    while (pos + 27 <= file.size()) {
        const std::size_t segments = static_cast<unsigned char>(file[pos + 26]);
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments && pos + 27 + i < file.size(); i++) {
            size += static_cast<unsigned char>(file[pos + 27 + i]);
        }
        if (pos + size > file.size()) {
            break;
        }
        pages.push_back(file.substr(pos, size));
        pos += size;
    }
    return pages;
}

// A page with one byte at `at` changed to `value`, and its checksum made
// right again (so only the change itself is wrong).
inline std::string OggPageWith(std::string page, std::size_t at, unsigned char value)
{
    page[at] = static_cast<char>(value);
    for (int i = 22; i < 26; i++) {
        page[i] = '\0';
    }
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; i++) {
        page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    }
    return page;
}

#ifdef BRUSHWAG_HAVE_VORBISENC
// `frames` of a tone on every channel (each its own pitch) as one Ogg
// Vorbis stream with serial number `serial`, encoded at `rate`. A
// `header_rate` other than 0 is written into the identification header in
// place of the rate the sound was encoded at.
inline std::string EncodedVorbis(int rate, int channels, int frames, int serial = 1, long header_rate = 0)
{
    vorbis_info info;
    vorbis_info_init(&info);
    std::string out;
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return out;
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
    constexpr int RateAt = 12; // after the packet type, "vorbis", the version and the channels
    for (int i = 0; header_rate != 0 && i < 4; i++) {
        header.packet[RateAt + i] = static_cast<unsigned char>((header_rate >> (8 * i)) & 0xff);
    }
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    auto take = [&](ogg_page &p) {
        out.append(reinterpret_cast<const char *>(p.header), static_cast<std::size_t>(p.header_len));
        out.append(reinterpret_cast<const char *>(p.body), static_cast<std::size_t>(p.body_len));
    };
    while (ogg_stream_flush(&stream, &page) != 0) {
        take(page);
    }
    float **buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int c = 0; c < channels; c++) {
        const float pitch = 440.0f * static_cast<float>(c + 1);
        for (int i = 0; i < frames; i++) {
            buffer[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * pitch * static_cast<float>(i) /
                                           static_cast<float>(rate));
        }
    }
    vorbis_analysis_wrote(&dsp, frames);
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) {
                take(page);
            }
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
    return out;
}

// A second of a tone on every channel (each its own pitch) as Ogg Vorbis, at
// `rate`.
inline std::string VorbisOfASecond(int rate = 22050, int channels = 1)
{
    return EncodedVorbis(rate, channels, rate);
}
#endif

} // namespace badfile
