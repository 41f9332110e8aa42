// WAV lengths from the RIFF header, and the choice of reader by content.
// Limitations: WAV data is counted in blocks as if it were PCM, so a
// compressed WAV is mistimed; a malformed header gives no length.
// Dependencies: the standard library.
#include "mp3_duration.h"

#include <cstring>

namespace engine {

namespace {

uint32_t le32(const unsigned char* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<SoundLength> wavLength(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t sampleRate = 0, blockAlign = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = data + pos;
        const size_t size = le32(chunk + 4);
        const size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
            sampleRate = le32(data + body + 4);
            blockAlign = le16(data + body + 12);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Rates past a few hundred kHz are no real sound: a broken header.
            if (!haveFormat || sampleRate == 0 || sampleRate > 1000000 || blockAlign == 0)
                return std::nullopt;
            // Streaming writers leave the size unset (0 or ~0): the data runs to the end.
            const size_t available = bytes.size() - body;
            const size_t dataSize = (size == 0 || size > available) ? available : size;
            SoundLength len;
            len.sampleRate = static_cast<int>(sampleRate);
            len.samples = static_cast<int64_t>(dataSize / blockAlign);
            len.exact = true;
            return len;
        }
        if (size > bytes.size() - body) return std::nullopt;
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__
std::optional<SoundLength> mp3Length(const std::string& bytes) { return mp3LengthFromFrames(bytes); }
#endif

std::optional<SoundLength> oggVorbisLength(const std::string& b) {
    // The identification header (first page) gives the rate; the last page's
    // granule position is the number of samples to play.
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) return std::nullopt;
    const size_t segments = static_cast<uint8_t>(b[26]);
    const size_t packet = 27 + segments;
    if (packet + 16 > b.size() || std::memcmp(b.data() + packet, "\x01vorbis", 7) != 0) return std::nullopt;
    auto u32 = [&b](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
        return v;
    };
    const uint32_t rate = u32(packet + 12);
    if (rate == 0 || rate > 384000) return std::nullopt;
    for (size_t at = b.size() - 27 + 1; at-- > 0;) {
        if (std::memcmp(b.data() + at, "OggS", 4) != 0) continue;
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<uint8_t>(b[at + 6 + static_cast<size_t>(i)]);
        if (granule <= 0) return std::nullopt;
        SoundLength len;
        len.samples = granule;
        len.sampleRate = static_cast<int>(rate);
        len.exact = true;
        return len;
    }
    return std::nullopt;
}

std::optional<SoundLength> soundLength(const std::string& bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return wavLength(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return oggVorbisLength(bytes);
    return mp3Length(bytes);
}

}  // namespace engine
