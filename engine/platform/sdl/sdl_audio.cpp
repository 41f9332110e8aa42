// SDL2_mixer backend: opens the device, decodes or streams each sound,
// and collects the mixer's finished reports for the main thread.
// Limitations: stereo and rate changes are left to SDL's conversion of the
// whole mix; a file the mixer cannot decode is remembered as bad for the run.
// Dependencies: SDL2, SDL2_mixer (MP3 decoder) and mp3_duration.
#include "sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "../headless/mp3_duration.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

// A sound file opened as every file is (no link, no FIFO); null after one line.
SDL_RWops* openSoundFile(const std::string& path) {
    std::string why;
    std::FILE* f = FileUtils::openRegularStream(path, &why);
    if (!f) {
        logWarning("audio: cannot read %s: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) std::fclose(f);
    return rw;
}

// The mixer's call-backs are plain functions; one backend is open at a time.
std::atomic<SdlAudioBackend*> g_open{nullptr};

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(Options{}) {}

SdlAudioBackend::SdlAudioBackend(const Options& options) : options_(options) {
    if (g_open.load()) {
        logWarning("audio: a mixer is already open; this one plays nothing");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("audio: no audio device: %s", SDL_GetError());
        return;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) logWarning("audio: no MP3 decoder: %s", Mix_GetError());
    // Recorded voices are Ogg Vorbis; a mixer without it plays the synthetic ones.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) logWarning("audio: no Ogg Vorbis decoder: %s", Mix_GetError());
    // No changes allowed: SDL converts the mix to what the device takes, so
    // sounds are decoded once at our rate and width, not at the device's.
    if (Mix_OpenAudioDevice(options_.frequency, MIX_DEFAULT_FORMAT, options_.channels, 1024, nullptr, 0) != 0) {
        logWarning("audio: cannot open the audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The mixer's default of 8 refuses the 9th sound at once.
    Mix_AllocateChannels(kChannels);
    g_open.store(this);
    Mix_ChannelFinished(&SdlAudioBackend::onChannelFinished);
    Mix_HookMusicFinished(&SdlAudioBackend::onMusicFinished);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() { shutdown(); }

void SdlAudioBackend::onChannelFinished(int channel) {
    SdlAudioBackend* self = g_open.load();
    if (!self || channel < 0 || channel >= kChannels) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->finished_.emplace_back(channel, self->channelGeneration_[static_cast<size_t>(channel)]);
}

void SdlAudioBackend::onMusicFinished() {
    SdlAudioBackend* self = g_open.load();
    if (!self) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->finished_.emplace_back(-1, self->musicGeneration_);
}

Mix_Chunk* SdlAudioBackend::chunk(const std::string& path, std::optional<std::string>* bytes) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (badFiles_.count(path)) return nullptr;
    Mix_Chunk* c = nullptr;
    if (bytes && *bytes) {
        SDL_RWops* rw = SDL_RWFromConstMem((*bytes)->data(), static_cast<int>((*bytes)->size()));
        c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    } else if (SDL_RWops* rw = openSoundFile(path)) {
        c = Mix_LoadWAV_RW(rw, 1);
    }
    if (!c) {
        logWarning("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        badFiles_[path] = true;
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

Mix_Music* SdlAudioBackend::music(const std::string& path) {
    if (auto it = tracks_.find(path); it != tracks_.end()) return it->second;
    if (badFiles_.count(path)) return nullptr;
    SDL_RWops* rw = openSoundFile(path);
    Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!m) {
        logWarning("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        badFiles_[path] = true;
        return nullptr;
    }
    tracks_[path] = m;
    return m;
}

bool SdlAudioBackend::isLong(const std::string& path, std::optional<std::string>* bytes) {
    if (auto it = long_.find(path); it != long_.end()) return it->second;
    // Told from the file's headers; a file of unknown length is decoded.
    bool isLongSound = false;
    auto read = FileUtils::readFile(path);
    if (read) {
        if (const auto length = soundLength(*read)) isLongSound = length->seconds() > options_.streamAboveSeconds;
    }
    long_[path] = isLongSound;
    if (bytes) *bytes = std::move(read);
    return isLongSound;
}

void SdlAudioBackend::preload(const std::string& fullPath) {
    if (!open_) return;
    std::optional<std::string> bytes;
    if (isLong(fullPath, &bytes)) return;
    chunk(fullPath, &bytes);
}

void SdlAudioBackend::releaseExcept(const std::set<std::string>& keep) {
    std::set<std::string> inUse = keep;
    // A play whose end has not been collected may still be on its channel.
    for (const auto& [id, p] : plays_) inUse.insert(p.path);
    auto sweep = [&inUse](auto& held, auto release) {
        for (auto it = held.begin(); it != held.end();) {
            if (inUse.count(it->first)) {
                ++it;
                continue;
            }
            release(it->second);
            it = held.erase(it);
        }
    };
    sweep(chunks_, Mix_FreeChunk);
    sweep(tracks_, Mix_FreeMusic);
}

size_t SdlAudioBackend::decodedBytes() const {
    size_t bytes = 0;
    for (const auto& [path, c] : chunks_) bytes += c->alen;
    return bytes;
}

int SdlAudioBackend::play(const std::string& fullPath, bool loop, float volume) {
    if (!open_) return kInvalidId;
    const bool trackBusy =
        std::any_of(plays_.begin(), plays_.end(), [](const auto& p) { return p.second.channel < 0; });
    std::optional<std::string> bytes;
    if (!trackBusy && (loop || isLong(fullPath, &bytes))) {
        Mix_Music* m = music(fullPath);
        if (!m) return kInvalidId;
        unsigned gen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gen = ++musicGeneration_;
        }
        Mix_VolumeMusic(mixVolume(volume));
        // 1 plays it once; its end is reported like a channel's.
        if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
            logWarning("audio: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
            return kInvalidId;
        }
        if (paused_) Mix_PauseMusic();
        const int id = nextId_++;
        plays_[id] = Play{-1, gen, fullPath};
        return id;
    }

    Mix_Chunk* c = chunk(fullPath, &bytes);
    if (!c) return kInvalidId;
    // A channel is free once its last sound's end has been collected: until
    // then its call-back may still be on the way and must not meet a new sound.
    std::array<bool, kChannels> held{};
    for (const auto& [id, p] : plays_)
        if (p.channel >= 0) held[static_cast<size_t>(p.channel)] = true;
    int channel = -1;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!held[static_cast<size_t>(ch)] && !Mix_Playing(ch)) {
            channel = ch;
            break;
        }
    }
    if (channel < 0) {
        logWarning("audio: all %d channels busy; %s refused", kChannels, fullPath.c_str());
        return kInvalidId;
    }
    unsigned gen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gen = ++channelGeneration_[static_cast<size_t>(channel)];
    }
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
        logWarning("audio: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
        return kInvalidId;
    }
    if (paused_) Mix_Pause(channel);  // ticks are past 0 since pauseAll
    const int id = nextId_++;
    plays_[id] = Play{channel, gen, fullPath};
    return id;
}

void SdlAudioBackend::stop(int id) {
    auto it = plays_.find(id);
    if (it == plays_.end()) return;
    const Play p = it->second;
    plays_.erase(it);
    {
        // Moved on first: the halt's synchronous call-back then names a
        // generation that no sound has.
        std::lock_guard<std::mutex> lock(mutex_);
        if (p.channel < 0) {
            ++musicGeneration_;
        } else {
            ++channelGeneration_[static_cast<size_t>(p.channel)];
        }
    }
    if (p.channel < 0) {
        Mix_HaltMusic();
    } else {
        Mix_HaltChannel(p.channel);
    }
}

void SdlAudioBackend::setVolume(int id, float volume) {
    auto it = plays_.find(id);
    if (it == plays_.end()) return;
    if (it->second.channel < 0) {
        Mix_VolumeMusic(mixVolume(volume));
    } else {
        Mix_Volume(it->second.channel, mixVolume(volume));
    }
}

AudioState SdlAudioBackend::state(int id) const {
    auto it = plays_.find(id);
    if (it == plays_.end()) return AudioState::Stopped;
    const int ch = it->second.channel;
    // Mix_Playing counts a paused channel as playing: ask about the pause first.
    if (ch < 0) {
        if (Mix_PausedMusic()) return AudioState::Paused;
        return Mix_PlayingMusic() ? AudioState::Playing : AudioState::Stopped;
    }
    if (Mix_Paused(ch)) return AudioState::Paused;
    return Mix_Playing(ch) ? AudioState::Playing : AudioState::Stopped;
}

void SdlAudioBackend::pauseAll() {
    if (!open_) return;
    paused_ = true;
    // The mixer marks a pause with the tick count, and a count of 0 reads as
    // "not paused": in the first millisecond after start a pause would be lost.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudioBackend::resumeAll() {
    if (!open_) return;
    paused_ = false;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

std::vector<int> SdlAudioBackend::update(double /*dt*/) {
    std::vector<std::pair<int, unsigned>> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done.swap(finished_);
    }
    std::vector<int> ended;
    for (const auto& [channel, gen] : done) {
        for (auto it = plays_.begin(); it != plays_.end(); ++it) {
            if (it->second.channel == channel && it->second.generation == gen) {
                ended.push_back(it->first);
                plays_.erase(it);
                break;
            }
        }
    }
    return ended;
}

void SdlAudioBackend::shutdown() {
    if (!open_) return;
    open_ = false;
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
    for (auto& [path, m] : tracks_) Mix_FreeMusic(m);
    chunks_.clear();
    tracks_.clear();
    plays_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open.store(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.clear();
}

}  // namespace engine
