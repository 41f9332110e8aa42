// The virtual audio clock: each play gets its file's length, and update()
// reports the sounds that ran out, in the order they ended within the frame.
// Limitations: silent; a file's length is probed again only when the file changes.
// Dependencies: the engine core (file reading) and mp3_duration.
#include "virtual_audio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/file_utils.h"
#include "mp3_duration.h"

namespace engine {

namespace {

// Frame times are sums of 1/60: 78 of them fall a hair short of 1.3.
constexpr double kTimeSlack = 1e-9;

bool endsWithPath(const std::string& full, const std::string& tail) {
    if (tail.size() > full.size()) return false;
    if (full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return false;
    return tail.size() == full.size() || full[full.size() - tail.size() - 1] == '/' || tail.front() == '/';
}

}  // namespace

std::optional<double> VirtualAudioBackend::durationOf(const std::string& fullPath) {
    for (const auto& [path, seconds] : overrides_)
        if (endsWithPath(fullPath, path)) {
            if (!FileUtils::readFile(fullPath)) return std::nullopt;
            return seconds;
        }
    struct stat st {};
    if (::lstat(fullPath.c_str(), &st) != 0) return std::nullopt;
    Stamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    auto it = probed_.find(fullPath);
    if (it != probed_.end() && it->second.stamp == stamp) return it->second.seconds;
    std::optional<double> seconds;
    if (auto bytes = FileUtils::readFile(fullPath))
        if (auto len = soundLength(*bytes)) seconds = len->seconds();
    probed_[fullPath] = Probe{stamp, seconds};
    return seconds;
}

int VirtualAudioBackend::play(const std::string& fullPath, bool loop, float volume) {
    if (shutDown_) return kInvalidId;
    const auto duration = durationOf(fullPath);
    if (!duration) return kInvalidId;
    const int id = nextId_++;
    Sound s;
    s.duration = *duration;
    s.volume = volume;
    s.loop = loop;
    sounds_.emplace(id, s);
    return id;
}

void VirtualAudioBackend::stop(int id) {
    sounds_.erase(id);
}

void VirtualAudioBackend::setVolume(int id, float volume) {
    auto it = sounds_.find(id);
    if (it != sounds_.end()) it->second.volume = volume;
}

AudioState VirtualAudioBackend::state(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return AudioState::Stopped;
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

void VirtualAudioBackend::pauseAll() {
    for (auto& [id, s] : sounds_) s.paused = true;
}

void VirtualAudioBackend::resumeAll() {
    for (auto& [id, s] : sounds_) s.paused = false;
}

std::vector<int> VirtualAudioBackend::update(double dt) {
    // (time into this frame at which it ended, id): ends are reported in the
    // order they happened, not in id order.
    std::vector<std::pair<double, int>> ended;
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        Sound& s = it->second;
        if (s.paused) {
            ++it;
            continue;
        }
        const double before = s.elapsed;
        s.elapsed += dt;
        if (s.loop) {
            // Keep the clock within one pass so it does not lose precision over hours.
            if (s.duration > 0) s.elapsed = std::fmod(s.elapsed, s.duration);
            ++it;
            continue;
        }
        if (s.elapsed + kTimeSlack >= s.duration) {
            ended.emplace_back(s.duration - before, it->first);
            it = sounds_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(ended.begin(), ended.end());
    std::vector<int> ids;
    ids.reserve(ended.size());
    for (const auto& e : ended) ids.push_back(e.second);
    return ids;
}

void VirtualAudioBackend::shutdown() {
    sounds_.clear();
    shutDown_ = true;
}

void VirtualAudioBackend::setDurationOverride(const std::string& path, double seconds) {
    overrides_[path] = seconds;
}

double VirtualAudioBackend::elapsed(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.0 : it->second.elapsed;
}

float VirtualAudioBackend::volume(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.f : it->second.volume;
}

}  // namespace engine
