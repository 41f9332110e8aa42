// Audio backend interface: the mechanics of playing files. The engine's
// AudioEngine front (audio_engine.h) adds ids' paths, finish call-backs and
// trace events on top, so backends stay small.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class AudioState { Stopped, Playing, Paused };

class AudioBackend {
public:
    static constexpr int kInvalidId = -1;
    virtual ~AudioBackend() = default;
    // The backend's name, as the trace and the log report it ("sdl", "virtual").
    virtual const char* name() const = 0;

    // Starts `fullPath`; returns a fresh id, or kInvalidId when refused.
    virtual int play(const std::string& fullPath, bool loop, float volume) = 0;
    // Stops without reporting a natural end. Unknown ids are ignored.
    virtual void stop(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
    // Stopped for unknown or finished ids.
    virtual AudioState state(int id) const = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Called on the main thread once a frame with the frame's engine time.
    // Returns the ids that ended by themselves since the last call, in order.
    virtual std::vector<int> update(double dt) = 0;
    // Releases the device; later plays are refused.
    virtual void shutdown() = 0;

    // Backends that decode sounds ahead of playing them: decode `fullPath`
    // now, so that its first play costs the frame nothing...
    virtual void preload(const std::string& /*fullPath*/) {}
    // ...and free what was decoded for every file that is neither in `keep`
    // nor playing.
    virtual void releaseExcept(const std::set<std::string>& /*keepFullPaths*/) {}
    // Bytes of decoded sound held now.
    virtual size_t decodedBytes() const { return 0; }
};

}  // namespace engine
