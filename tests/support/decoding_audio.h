// A virtual audio backend that keeps the set of files it holds decoded, as a
// decoding backend (SDL's) does: a short sound is decoded by preload() or,
// failing that, by its first play, which is then counted as a decode in the
// frame it sounds. Sounds longer than the streaming bound and loops are
// streamed, never decoded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../engine/platform/headless/virtual_audio.h"

namespace test {

class DecodingAudioBackend : public engine::VirtualAudioBackend {
public:
    static constexpr double kStreamAboveSeconds = 5.0;

    int play(const std::string& fullPath, bool loop, float volume) override {
        const int id = VirtualAudioBackend::play(fullPath, loop, volume);
        if (id == kInvalidId) return id;
        playing[id] = fullPath;
        if (!loop && !streamed(fullPath) && decoded.insert(fullPath).second) decodedOnPlay.push_back(fullPath);
        return id;
    }
    void stop(int id) override {
        playing.erase(id);
        VirtualAudioBackend::stop(id);
    }
    std::vector<int> update(double dt) override {
        auto ended = VirtualAudioBackend::update(dt);
        for (int id : ended) playing.erase(id);
        return ended;
    }
    void preload(const std::string& fullPath) override {
        if (streamed(fullPath)) return;
        if (decoded.insert(fullPath).second) ++decodes;
    }
    void releaseExcept(const std::set<std::string>& keep) override {
        std::set<std::string> held;
        for (const auto& path : decoded) {
            bool sounding = false;
            for (const auto& [id, p] : playing) sounding = sounding || p == path;
            if (keep.count(path) || sounding) held.insert(path);
        }
        decoded = held;
    }

    std::set<std::string> decoded;             // full paths held decoded now
    std::map<int, std::string> playing;        // id -> full path
    int decodes = 0;                           // by preload, ahead of any play
    std::vector<std::string> decodedOnPlay;    // full paths decoded by a play, in order

private:
    bool streamed(const std::string& fullPath) {
        const auto length = durationOf(fullPath);
        return length && *length > kStreamAboveSeconds;
    }
};

}  // namespace test
