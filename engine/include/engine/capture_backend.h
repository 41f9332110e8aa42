// Capture backend interface: a microphone, named as the audio backends are
// ("sdl", "web", "virtual", "none"). The caller pulls what was heard once a
// frame on the main thread, so nothing here calls back into the app. A
// start may be granted later (a browser asks the user): until then the
// backend is capturing and waiting, and it may end by itself (refused, the
// device gone), which `failure` then names.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Why a start ended without a take: the screen says it in the user's words.
enum class CaptureFailure { None, NoDevice, Denied, Lost };

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // The backend's name, as the trace and the log report it.
    virtual const char* name() const = 0;
    // False when there is no microphone; `unavailableReason` says why, in one line.
    virtual bool available() const = 0;
    virtual std::string unavailableReason() const { return {}; }
    // Samples a second of what `read` gives (mono, -1..1); a backend whose
    // rate depends on the device knows it once `start` has returned true.
    virtual int sampleRate() const = 0;

    // Starts listening; false (with the reason in `unavailableReason`) when it cannot.
    virtual bool start() = 0;
    // Stops listening; what was heard and not yet read is dropped.
    virtual void stop() = 0;
    virtual bool capturing() const = 0;
    // Capturing, but the user or the system has still to allow it: nothing is heard yet.
    virtual bool waiting() const { return false; }
    // After capturing ended by itself (or a start failed): why. None after
    // a stop asked for, and while capturing.
    virtual CaptureFailure failure() const { return CaptureFailure::None; }
    // Main thread, once a frame while capturing: what was heard since the last
    // call. `dt` is the frame's time, which a virtual microphone speaks in.
    virtual std::vector<float> read(double dt) = 0;

    // A virtual microphone "says" the WAV files given here, one per start, in
    // order; a real one takes no files (false).
    virtual bool speak(const std::string& /*wavPath*/) { return false; }
};

// No microphone at all: every start is refused.
class NoCaptureBackend final : public CaptureBackend {
public:
    explicit NoCaptureBackend(std::string reason = "this device has no microphone") : reason_(std::move(reason)) {}
    const char* name() const override { return "none"; }
    bool available() const override { return false; }
    std::string unavailableReason() const override { return reason_; }
    int sampleRate() const override { return 44100; }
    bool start() override { return false; }
    void stop() override {}
    bool capturing() const override { return false; }
    std::vector<float> read(double) override { return {}; }

private:
    std::string reason_;
};

}  // namespace engine
