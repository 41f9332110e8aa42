// The CaptureBackend on SDL2's audio capture (SDL_OpenAudioDevice with
// iscapture): the default recording device, mono float at 44.1 kHz. SDL's
// audio thread appends to a buffer under a mutex; read() drains it on the
// main thread. The device is opened at start and closed at stop, so the
// microphone is in use only while a take is being recorded.
// Limitations: the default device only; at most a minute is buffered
// between reads (more is dropped).
// Dependencies: SDL2.
#pragma once

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/capture_backend.h"

namespace engine {

class SdlCaptureBackend final : public CaptureBackend {
public:
    static constexpr int kRate = 44100;
    // Looks for a recording device; opens none yet.
    SdlCaptureBackend();
    ~SdlCaptureBackend() override;
    SdlCaptureBackend(const SdlCaptureBackend&) = delete;
    SdlCaptureBackend& operator=(const SdlCaptureBackend&) = delete;

    const char* name() const override { return "sdl"; }
    bool available() const override { return available_; }
    std::string unavailableReason() const override { return reason_; }
    int sampleRate() const override { return rate_; }
    bool start() override;
    void stop() override;
    bool capturing() const override { return device_ != 0; }
    std::vector<float> read(double dt) override;

private:
    static void onAudio(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    int rate_ = kRate;
    bool available_ = false;
    std::string reason_;
    std::mutex mutex_;
    std::vector<float> heard_;
};

}  // namespace engine
