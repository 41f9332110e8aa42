// The virtual microphone: queued WAV files, spoken frame by frame.
#include "virtual_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

// Little-endian read, whatever the machine's byte order. The uint8_t casts stop a negative char
// from spreading its sign into the higher bytes. There is no bounds check: the caller makes sure
// that at + 3 lies inside b.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Scales one little-endian sample so that integer formats land in -1 up to just below 1. Floats
// keep their value, except that NaN and infinity become silence, so they cannot spoil the channel
// sum.
float sampleAt(const char* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? static_cast<float>(d) : 0.f;
    }
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0.
        case 8: return (static_cast<int>(u[0]) - 128) / 128.f;
        case 16: return static_cast<int16_t>(u[0] | u[1] << 8) / 32768.f;
        case 24: {
            int32_t v = u[0] | u[1] << 8 | u[2] << 16;
            // Sign extension from 24 bits: FF FF FF reads as 16777215 and becomes -1.
            if (v & 0x800000) v -= 0x1000000;
            return v / 8388608.f;
        }
        default: {
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 |
                                                   static_cast<uint32_t>(u[2]) << 16 | static_cast<uint32_t>(u[3]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
    }
}

}  // namespace

// Walks the RIFF chunks from byte 12, skipping unknown ones, and returns at the first data chunk
// that follows a usable fmt chunk. An empty data chunk yields a sound with no samples, not
// nullopt.
std::optional<PcmSound> decodeWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    int channels = 0, rate = 0, bits = 0;
    bool isFloat = false, haveFmt = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const size_t size = le32(b, at + 4);
        const size_t body = at + 8;
        // Only the data chunk may claim more bytes than the file has; its samples are then cut to
        // what is there.
        if (size > b.size() - body) {
            if (id != "data") return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            const uint16_t format = le16(b, body);
            channels = le16(b, body + 2);
            rate = static_cast<int>(le32(b, body + 4));
            bits = le16(b, body + 14);
            // In the extensible format the real sample type is in the sub-format, 24 bytes into
            // the chunk; 3 means float.
            if (format == 0xFFFE && size >= 40) isFloat = le16(b, body + 24) == 3;
            else isFloat = format == 3;
            if (format != 1 && format != 3 && format != 0xFFFE) return std::nullopt;
            haveFmt = true;
        } else if (id == "data" && haveFmt) {
            const bool okBits = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            // These limits also keep frameBytes above zero for the division below.
            if (!okBits || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return std::nullopt;
            const size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
            const size_t avail = std::min(size, b.size() - body);
            const size_t frames = avail / frameBytes;
            PcmSound s;
            s.sampleRate = rate;
            s.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += sampleAt(b.data() + body + f * frameBytes + static_cast<size_t>(c) * (bits / 8), bits, isFloat);
                s.samples[f] = sum / channels;
            }
            return s;
        }
        // Chunks are padded to an even length: one of 5 bytes with its body at 20 is followed by
        // the next at 26.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// Each output sample i sits at input position i * fromRate / toRate and blends its two neighbours.
// Three samples going from 22050 to 44100 become six: the second is halfway between in[0] and
// in[1], and the last, at 2.5, repeats in[2] because indices are clamped to the end.
std::vector<float> resampleLinear(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty() || fromRate <= 0 || toRate <= 0) return in;
    const size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) * toRate / fromRate));
    std::vector<float> out(n);
    const double step = static_cast<double>(fromRate) / toRate;
    for (size_t i = 0; i < n; ++i) {
        const double x = i * step;
        const size_t k = static_cast<size_t>(x);
        const double f = x - static_cast<double>(k);
        const float a = in[std::min(k, in.size() - 1)], c = in[std::min(k + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (c - a) * f);
    }
    return out;
}

bool VirtualCaptureBackend::speak(const std::string& wavPath) {
    std::string why;
    const auto bytes = FileUtils::readFile(wavPath, &why);
    if (!bytes) {
        logWarning("capture: cannot read %s%s%s", wavPath.c_str(), why.empty() ? "" : ": ", why.c_str());
        return false;
    }
    auto pcm = decodeWav(*bytes);
    if (!pcm) {
        logWarning("capture: %s is no WAV file this microphone can say", wavPath.c_str());
        return false;
    }
    // Resampled here, once, so read() can copy samples straight out at kRate.
    queue_.push_back(resampleLinear(pcm->samples, pcm->sampleRate, kRate));
    return true;
}

// Takes one queued file per recording. Starting again while capturing drops the rest of the
// current file; with an empty queue the recording still starts, and is silent.
bool VirtualCaptureBackend::start() {
    capturing_ = true;
    current_.clear();
    pos_ = 0;
    owed_ = 0;
    if (!queue_.empty()) {
        current_ = std::move(queue_.front());
        queue_.pop_front();
    }
    return true;
}

// Files still queued stay for later recordings.
void VirtualCaptureBackend::stop() {
    capturing_ = false;
    current_.clear();
    pos_ = 0;
}

std::vector<float> VirtualCaptureBackend::read(double dt) {
    if (!capturing_ || dt <= 0) return {};
    const double want = dt * kRate + owed_;
    const size_t n = static_cast<size_t>(want);
    // Carrying the fraction keeps the total in step with the clock: at dt = 1/64 a read wants
    // 689.0625 samples and gives 689, and the sixteenth gives 690.
    owed_ = want - static_cast<double>(n);
    std::vector<float> out(n, 0.f);
    for (size_t i = 0; i < n && pos_ < current_.size(); ++i) out[i] = current_[pos_++];
    return out;
}

}  // namespace engine
