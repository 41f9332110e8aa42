// SDL2 audio capture: opened for each take, drained once a frame.
#include "sdl_capture.h"

#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {
// Records a take as float samples that the caller polls for. The constructor decides once whether
// recording is possible, and start() refuses if not. From start() to stop() the call-back fills
// heard_, which read() empties. stop() discards unread samples, so the last read() must come
// before it.
constexpr size_t kMaxBuffered = SdlCaptureBackend::kRate * 60;
}

SdlCaptureBackend::SdlCaptureBackend() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason_ = std::string("no audio system: ") + SDL_GetError();
        return;
    }
    if (SDL_GetNumAudioDevices(1) <= 0) {
        reason_ = "no microphone was found";
        return;
    }
    available_ = true;
}

SdlCaptureBackend::~SdlCaptureBackend() {
    stop();
}

void SdlCaptureBackend::onAudio(void* self, Uint8* stream, int len) {
    auto* me = static_cast<SdlCaptureBackend*>(self);
    const size_t n = static_cast<size_t>(len) / sizeof(float);
    std::lock_guard<std::mutex> lock(me->mutex_);
    // A block that would pass the cap is dropped whole, so the oldest sound is kept: 2,646,000
    // samples at most.
    if (me->heard_.size() + n > kMaxBuffered) return;
    const size_t at = me->heard_.size();
    me->heard_.resize(at + n);
    std::memcpy(me->heard_.data() + at, stream, n * sizeof(float));
}

bool SdlCaptureBackend::start() {
    if (device_) return true;
    if (!available_) return false;
    SDL_AudioSpec want{}, got{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlCaptureBackend::onAudio;
    want.userdata = this;
    // With no allowed changes, SDL converts to the format asked for, so onAudio can take the bytes
    // as mono floats: 4096 bytes are 1024 samples.
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &got, 0);
    if (device_ == 0) {
        reason_ = std::string("the microphone cannot be opened: ") + SDL_GetError();
        logWarning("capture: %s", reason_.c_str());
        return false;
    }
    rate_ = got.freq;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.clear();
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlCaptureBackend::stop() {
    if (!device_) return;
    // Close before taking mutex_: onAudio locks it too, and waiting for it while holding the lock
    // would deadlock.
    SDL_CloseAudioDevice(device_);  // waits for the call-back to finish
    device_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.clear();
}

std::vector<float> SdlCaptureBackend::read(double) {
    std::vector<float> out;
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap leaves heard_ empty and copies no samples, so the audio thread is held up only
    // briefly.
    out.swap(heard_);
    return out;
}

}  // namespace engine
