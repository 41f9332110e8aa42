// Virtual microphone for tests and headless runs: it "speaks" the WAV files
// given to it, one file per recording, in real time on the engine clock (each
// read gives the frame's share), and is quiet once a file is over or when
// none is queued, as a room would be.
// Limitations: PCM 8/16/24/32-bit and float WAV only; resampled linearly to
// 44.1 kHz; stereo is mixed down.
// Dependencies: the engine core.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/capture_backend.h"

namespace engine {

// A WAV file's samples, mono -1..1, at its own rate; nullopt when malformed.
struct PcmSound {
    int sampleRate = 0;
    std::vector<float> samples;
};
std::optional<PcmSound> decodeWav(const std::string& bytes);
// The same samples at `rate` (linear interpolation).
std::vector<float> resampleLinear(const std::vector<float>& in, int fromRate, int toRate);

class VirtualCaptureBackend final : public CaptureBackend {
public:
    static constexpr int kRate = 44100;
    const char* name() const override { return "virtual"; }
    bool available() const override { return true; }
    int sampleRate() const override { return kRate; }
    bool start() override;
    void stop() override;
    bool capturing() const override { return capturing_; }
    std::vector<float> read(double dt) override;
    // Queues `wavPath` for the next recording; false (with a warning) when it cannot be read.
    bool speak(const std::string& wavPath) override;
    size_t queued() const { return queue_.size(); }

private:
    std::deque<std::vector<float>> queue_;
    std::vector<float> current_;
    size_t pos_ = 0;
    double owed_ = 0;  // fraction of a sample carried to the next frame
    bool capturing_ = false;
};

}  // namespace engine
