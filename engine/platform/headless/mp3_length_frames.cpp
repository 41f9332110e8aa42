// MP3 lengths from the frame headers, for the browser build, whose library
// stack has no libmpg123: frames are counted, and the Xing/Info + LAME tag
// gives the gapless length. Layer III only. Built everywhere, so that the
// tests and the fuzzer hold it to libmpg123.
// Dependencies: the standard library.
#include "mp3_duration.h"

#include <cstring>

namespace engine {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct FrameHeader {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int sampleRate = 0;
    int samplesPerFrame = 0;
    size_t length = 0;  // bytes, header included
    bool mono = false;
    bool crc = false;
};

// Layer III only; free-format bitrate is refused (its length is not in the header).
bool parseHeader(const unsigned char* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int kBitrateV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kBitrateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int kRate[3] = {44100, 48000, 32000};
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const int divisor = h.version == 1 ? 1 : h.version == 2 ? 2 : 4;
    h.sampleRate = kRate[rateIndex] / divisor;
    const int bitrate = (h.version == 1 ? kBitrateV1 : kBitrateV2)[bitrateIndex] * 1000;
    h.samplesPerFrame = h.version == 1 ? 1152 : 576;
    const int padding = (p[2] >> 1) & 1;
    // Bytes per frame = samples / 8 * bitrate / rate.
    h.length = static_cast<size_t>(h.samplesPerFrame / 8 * bitrate / h.sampleRate + padding);
    h.mono = ((p[3] >> 6) & 3) == 3;
    h.crc = (p[1] & 1) == 0;
    return h.length > 4;
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.sampleRate == b.sampleRate;
}

// A header is trusted when the frame it describes ends at the end of the data
// or is followed by another header of the same stream: a lone 0xFF 0xEx in
// tag or picture bytes then is not taken for audio.
bool confirmedFrameAt(const std::string& bytes, size_t pos, FrameHeader& h) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (pos + 4 > bytes.size() || !parseHeader(data + pos, h)) return false;
    const size_t next = pos + h.length;
    if (next > bytes.size()) return false;
    if (next + 4 > bytes.size()) return true;
    FrameHeader n;
    return parseHeader(data + next, n) && sameStream(h, n);
}

size_t skipId3v2(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t pos = 0;
    while (pos + 10 <= bytes.size() && std::memcmp(data + pos, "ID3", 3) == 0) {
        const unsigned char* s = data + pos + 6;
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80) break;  // not a syncsafe size: not a tag
        const size_t size = (size_t{s[0]} << 21) | (size_t{s[1]} << 14) | (size_t{s[2]} << 7) | s[3];
        const bool footer = (data[pos + 5] & 0x10) != 0;
        pos += 10 + size + (footer ? 10 : 0);
    }
    return pos;
}

// Xing/Info tag in the first frame; with a LAME extension the exact number of
// samples is frames * samplesPerFrame - encoder delay - padding.
std::optional<SoundLength> fromXing(const std::string& bytes, size_t pos, const FrameHeader& h) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t sideInfo = h.version == 1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    const size_t frameEnd = pos + h.length;
    size_t xing = std::string::npos;
    for (size_t offset : {4 + sideInfo, 4 + sideInfo + (h.crc ? 2 : 0)}) {
        const size_t at = pos + offset;
        if (at + 8 <= frameEnd &&
            (std::memcmp(data + at, "Xing", 4) == 0 || std::memcmp(data + at, "Info", 4) == 0)) {
            xing = at;
            break;
        }
    }
    if (xing == std::string::npos) return std::nullopt;
    const uint32_t flags = be32(data + xing + 4);
    size_t at = xing + 8;
    if (!(flags & 1) || at + 4 > frameEnd) return std::nullopt;  // no frame count: count frames instead
    const int64_t frames = be32(data + at);
    at += 4;
    if (flags & 2) at += 4;
    if (flags & 4) at += 100;
    if (flags & 8) at += 4;
    SoundLength len;
    len.sampleRate = h.sampleRate;
    len.samples = frames * h.samplesPerFrame;  // the tag's frame itself holds no audio
    if (at + 24 <= frameEnd) {
        const char* enc = reinterpret_cast<const char*>(data + at);
        if (std::memcmp(enc, "LAME", 4) == 0 || std::memcmp(enc, "Lavc", 4) == 0 ||
            std::memcmp(enc, "Lavf", 4) == 0 || std::memcmp(enc, "L3.9", 4) == 0) {
            const unsigned char* d = data + at + 21;
            const int delay = (d[0] << 4) | (d[1] >> 4);
            const int padding = ((d[1] & 0x0F) << 8) | d[2];
            if (delay + padding <= len.samples) {
                len.samples -= delay + padding;
                len.exact = true;
            }
        }
    }
    return len;
}

}  // namespace

std::optional<SoundLength> mp3LengthFromFrames(const std::string& bytes) {
    size_t pos = skipId3v2(bytes);
    FrameHeader first;
    while (pos + 4 <= bytes.size() && !confirmedFrameAt(bytes, pos, first)) ++pos;
    if (pos + 4 > bytes.size()) return std::nullopt;
    if (auto tagged = fromXing(bytes, pos, first)) return tagged;

    // No tag: count the frames. The length then includes the encoder's delay
    // and padding, a few hundredths of a second.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    SoundLength len;
    len.sampleRate = first.sampleRate;
    while (pos + 4 <= bytes.size()) {
        FrameHeader h;
        if (parseHeader(data + pos, h) && sameStream(h, first) && pos + h.length <= bytes.size()) {
            len.samples += h.samplesPerFrame;
            pos += h.length;
            continue;
        }
        // Junk or a trailing tag (ID3v1, APE): look for the stream again.
        ++pos;
        while (pos + 4 <= bytes.size() && !(confirmedFrameAt(bytes, pos, h) && sameStream(h, first))) ++pos;
    }
    return len;
}

}  // namespace engine
