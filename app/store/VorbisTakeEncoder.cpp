/*
 * Turns mono float samples into a whole Ogg Vorbis file held in a string. Samples enter the
 * analysis state in chunks and come out as blocks, which become packets, then Ogg pages appended
 * to the output. All codec state is local to one call, so nothing carries over between takes.
 */
#include "store/VorbisTakeEncoder.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The page points into memory libogg reuses, so it is copied before the next call on the stream.
void append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::optional<std::string> VorbisTakeEncoder::encode(const std::vector<float>& samples, int sampleRate) const {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, sampleRate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return std::nullopt;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "lenteramengaji");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4c4d);  // any serial: one stream a file

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing closes the header pages even when part full, so that audio starts on a fresh page,
    // as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append(out, page);

    constexpr size_t kChunk = 1024;
    size_t at = 0;
    bool done = false;
    while (!done) {
        // 2500 samples go in as 1024, 1024 and 452; the fourth pass has n = 0. An empty take gets
        // there at once.
        const size_t n = std::min(kChunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append(out, page);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        // The pass without samples is the last, even if no page marked as the end came out.
        if (n == 0 && !done) {
            while (ogg_stream_flush(&os, &page) != 0) append(out, page);
            done = true;
        }
    }
    ogg_stream_clear(&os);
    // vb refers to vd and vd to vi, so they are cleared in that order.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
