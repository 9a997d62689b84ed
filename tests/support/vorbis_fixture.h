// A second of a 440 Hz tone as Ogg Vorbis, encoded in the test with
// libvorbisenc (where the build found it: BRUSHWAG_HAVE_VORBISENC).
#pragma once

#ifdef BRUSHWAG_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <string>

namespace badfile {

// Encodes 22050 mono samples in memory and returns the complete Ogg stream as bytes, or an empty
// string if the encoder refuses the settings. Header packets enter the stream first; the samples
// then pass from the analysis buffer through blocks and packets to pages, which the take lambda
// appends to the result. Setup runs from info to dsp to block, and each stage depends on the one
// before.
inline std::string VorbisOfASecond()
{
    constexpr int Rate = 22050;
    vorbis_info info;
    vorbis_info_init(&info);
    std::string out;
    if (vorbis_encode_init_vbr(&info, 1, Rate, 0.1f) != 0) {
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
    ogg_stream_init(&stream, 1);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    auto take = [&](ogg_page &p) {
        out.append(reinterpret_cast<const char *>(p.header), static_cast<std::size_t>(p.header_len));
        out.append(reinterpret_cast<const char *>(p.body), static_cast<std::size_t>(p.body_len));
    };
    // Flushing forces the headers out even though they don't fill a page, so the first audio
    // packet starts on a fresh page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        take(page);
    }
    float **buffer = vorbis_analysis_buffer(&dsp, Rate);
    for (int i = 0; i < Rate; i++) {
        buffer[0][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / Rate);
    }
    vorbis_analysis_wrote(&dsp, Rate);
    // A count of zero marks the end of the input; without it the encoder would keep waiting for
    // more samples and hold back the tail.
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
    // The block goes before the dsp state it was made from, and info goes last because the dsp
    // state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace badfile
#endif
