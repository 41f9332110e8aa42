// The AudioBackend on SDL2_mixer: short effects decoded on 32 mixer
// channels, and one streamed track for a looping sound (the theme) or a long
// one (the song); a second while the track is busy is decoded to a channel.
// The mixer runs in mono by default: every sound of ours is mono, and a mono
// mix keeps each decoded voice at half the size; SDL spreads the mix to the
// device's speakers.
//
// The mixer reports a finished channel on its audio thread, so the call-back
// only queues the channel under a mutex and update() hands the ends to the
// main thread. Mix_HaltChannel reports synchronously on the calling thread:
// each channel has a generation that a stop moves on first, so a stopped
// sound never reads as a natural end.
//
// Limitations: one open backend a process (the mixer is global); a sound
// beyond the 32 channels and the track is refused; without a device every
// play is refused (isOpen), and the runner then refuses to start.
// Dependencies: SDL2, SDL2_mixer, and mp3_duration for the stream-or-decode choice.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_backend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    struct Options {
        int frequency = 44100;            // our sounds' rate: decoded without resampling
        int channels = 1;                 // of the mix (and of every decoded sound)
        double streamAboveSeconds = 5.0;  // a sound longer than this is streamed, not decoded
    };

    // Opens the default audio device (SDL_AUDIODRIVER picks the driver).
    SdlAudioBackend();
    explicit SdlAudioBackend(const Options& options);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* name() const override { return "sdl"; }
    // False when no device could be opened; every play is then refused.
    bool isOpen() const { return open_; }

    int play(const std::string& fullPath, bool loop, float volume) override;
    void stop(int id) override;
    void setVolume(int id, float volume) override;
    AudioState state(int id) const override;
    void pauseAll() override;
    void resumeAll() override;
    std::vector<int> update(double dt) override;
    void shutdown() override;
    void preload(const std::string& fullPath) override;
    void releaseExcept(const std::set<std::string>& keepFullPaths) override;
    size_t decodedBytes() const override;

    // Whether a play of `fullPath` would be streamed when the track is free.
    bool streams(const std::string& fullPath) { return isLong(fullPath); }

private:
    struct Play {
        int channel = -1;  // -1 = the streamed track
        unsigned generation = 0;
        std::string path;
    };
    static void onChannelFinished(int channel);
    static void onMusicFinished();
    // `bytes`, when given, carries the file between the two: read once by
    // isLong for the length, then decoded from memory by chunk.
    Mix_Chunk* chunk(const std::string& path, std::optional<std::string>* bytes = nullptr);
    Mix_Music* music(const std::string& path);
    bool isLong(const std::string& path, std::optional<std::string>* bytes = nullptr);

    Options options_;
    bool open_ = false;
    bool paused_ = false;
    int nextId_ = 1;
    std::map<int, Play> plays_;  // ordered, so ends come out in play order
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> tracks_;
    std::unordered_map<std::string, bool> badFiles_;
    std::unordered_map<std::string, bool> long_;  // by path: streamed rather than decoded

    // Shared with the audio thread.
    std::mutex mutex_;
    std::array<unsigned, kChannels> channelGeneration_{};
    unsigned musicGeneration_ = 0;
    std::vector<std::pair<int, unsigned>> finished_;  // (channel or -1, generation)
};

}  // namespace engine
