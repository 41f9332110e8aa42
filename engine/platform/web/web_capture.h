// The CaptureBackend on the browser's microphone: getUserMedia, asked for
// at the first start of a take (never at page load), its samples passed on
// by an AudioWorklet to the page and drained into the app once a frame.
// The stream and its audio context live only while a take is recorded:
// stop and the end of the engine let the microphone go (and the browser's
// recording light with it).
// PLATFORM: Emscripten in a secure context (https or localhost).
// LIMITATIONS: the browser's default microphone; the rate is its audio
// context's (44.1 or 48 kHz as the device runs), not resampled; echo
// cancellation, noise suppression and gain control are asked off, so the
// take is measured as said; at most a minute is buffered between reads.
// DEPENDENCIES: Emscripten (EM_JS), the engine core.
#pragma once

#include <string>
#include <vector>

#include "engine/capture_backend.h"

namespace engine {

class WebCaptureBackend final : public CaptureBackend {
public:
    // Looks at what the browser offers; asks for nothing yet.
    WebCaptureBackend();
    ~WebCaptureBackend() override;
    WebCaptureBackend(const WebCaptureBackend&) = delete;
    WebCaptureBackend& operator=(const WebCaptureBackend&) = delete;

    const char* name() const override { return "web"; }
    bool available() const override { return available_; }
    std::string unavailableReason() const override;
    int sampleRate() const override;
    bool start() override;
    void stop() override;
    bool capturing() const override;
    bool waiting() const override;
    CaptureFailure failure() const override;
    std::vector<float> read(double dt) override;

private:
    static constexpr double kMaxSilentSeconds = 3.0;  // granted, yet no samples at all: given up as lost
    bool available_ = false;
    double silentFor_ = 0;
    std::string reason_;
};

}  // namespace engine
