// Virtual audio backend for tests and headless runs: plays nothing, but
// knows each file's real length (mp3_duration.h) and ends sounds on the
// engine clock, so finish call-backs come when they would on a device.
// Limitations: silent; only MP3, WAV and Ogg Vorbis files are played (others refused);
// a looping sound never ends; no channel limit, unlike the SDL mixer.
// Dependencies: the engine core and mp3_duration (libmpg123 on the desktop).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_backend.h"

namespace engine {

class VirtualAudioBackend : public AudioBackend {
public:
    VirtualAudioBackend() = default;
    const char* name() const override { return "virtual"; }

    // Refused (kInvalidId) when the file cannot be read or is not MP3, WAV or Ogg Vorbis.
    int play(const std::string& fullPath, bool loop, float volume) override;
    void stop(int id) override;
    void setVolume(int id, float volume) override;
    AudioState state(int id) const override;
    void pauseAll() override;
    void resumeAll() override;
    // Advances the clock of every playing sound by `dt`; paused ones wait.
    std::vector<int> update(double dt) override;
    void shutdown() override;

    // Tests: sounds of `path` last `seconds`, whatever the file holds (it must
    // still exist). `path` is a full path or its trailing part ("sound/a.mp3").
    void setDurationOverride(const std::string& path, double seconds);
    void clearDurationOverrides() { overrides_.clear(); }
    // The length a play of `fullPath` would get; nullopt when it would be refused.
    std::optional<double> durationOf(const std::string& fullPath);
    // Seconds of `id` played so far and its volume; 0 for unknown ids.
    double elapsed(int id) const;
    float volume(int id) const;

private:
    struct Sound {
        double duration = 0;
        double elapsed = 0;
        float volume = 1.f;
        bool loop = false;
        bool paused = false;
    };
    std::map<int, Sound> sounds_;
    // What a file was when its length was probed: a take written again under
    // the same name (a new inode, size or time) is probed again.
    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
                   nanoseconds == o.nanoseconds;
        }
    };
    struct Probe {
        Stamp stamp;
        std::optional<double> seconds;
    };
    std::map<std::string, double> overrides_;
    std::unordered_map<std::string, Probe> probed_;
    int nextId_ = 1;
    bool shutDown_ = false;
};

}  // namespace engine
