#include "engine/audio_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/trace.h"

namespace engine {


AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend, FileUtils& files, Trace& trace)
    : backend_(std::move(backend)), files_(files), trace_(trace) {}

AudioEngine::~AudioEngine() {
    shutdown();
}

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    volume = std::clamp(volume, 0.f, 1.f);
    const std::string full = files_.fullPathForFilename(path);
    if (full.empty()) return kInvalidId;
    const int id = backend_->play(full, loop, volume);
    if (id == kInvalidId) {
        logWarning("cannot play sound: %s", path.c_str());
        return kInvalidId;
    }
    // A backend may reuse an id once its sound is over; nothing of the old one may stick.
    callbacks_.erase(id);
    // Loops (the theme) run on across scenes and are streamed, not decoded.
    if (!loop) sceneSounds_[scene_].insert(full);
    paths_[id] = path;
    trace_.emit("audio-play",
                {{"id", int64_t{id}}, {"path", path}, {"loop", loop}, {"volume", double{volume}}});
    return id;
}

void AudioEngine::stop(int id) {
    auto it = paths_.find(id);
    if (it == paths_.end()) return;  // unknown, already over or already stopped
    paths_.erase(it);
    callbacks_.erase(id);
    backend_->stop(id);
    trace_.emit("audio-stop", {{"id", int64_t{id}}});
}

void AudioEngine::stopAll() {
    // Forget everything first: a sound stopped here must not be reported later.
    auto live = std::move(paths_);
    paths_.clear();
    callbacks_.clear();
    for (const auto& [id, path] : live) {
        backend_->stop(id);
        trace_.emit("audio-stop", {{"id", int64_t{id}}});
    }
}

void AudioEngine::setVolume(int id, float volume) {
    if (!paths_.count(id)) return;
    volume = std::clamp(volume, 0.f, 1.f);
    backend_->setVolume(id, volume);
    trace_.emit("audio-volume", {{"id", int64_t{id}}, {"volume", double{volume}}});
}

AudioState AudioEngine::getState(int id) const {
    if (!paths_.count(id)) return AudioState::Stopped;
    return backend_->state(id);
}

void AudioEngine::pauseAll() {
    backend_->pauseAll();
    trace_.emit("audio-pause-all");
}

void AudioEngine::resumeAll() {
    backend_->resumeAll();
    trace_.emit("audio-resume-all");
}

void AudioEngine::setFinishCallback(int id, FinishCallback cb) {
    if (!paths_.count(id)) return;  // over or never started: it would never run
    if (cb)
        callbacks_[id] = Finish{std::move(cb), {}, false};
    else
        callbacks_.erase(id);
}

void AudioEngine::setFinishCallback(int id, const Node& owner, FinishCallback cb) {
    if (!paths_.count(id)) return;
    if (cb)
        callbacks_[id] = Finish{std::move(cb), owner.weak_from_this(), true};
    else
        callbacks_.erase(id);
}

void AudioEngine::update(double dt) {
    const std::vector<int> ended = backend_->update(dt);
    for (int id : ended) {
        // A call-back earlier in this loop may have stopped this one: a stopped
        // sound is never reported, even when it had in fact just run out.
        auto it = paths_.find(id);
        if (it == paths_.end()) continue;
        const std::string path = std::move(it->second);
        paths_.erase(it);
        FinishCallback cb;
        std::shared_ptr<const Node> keep;  // the owner outlives its own call-back
        if (auto c = callbacks_.find(id); c != callbacks_.end()) {
            keep = c->second.owner.lock();
            if (!c->second.tied || (keep && !keep->isFrozen())) cb = std::move(c->second.cb);
            callbacks_.erase(c);
        }
        trace_.emit("audio-end", {{"id", int64_t{id}}, {"path", path}});
        // Taken out of the map first, so it may play, stop or stopAll freely.
        if (cb) cb(id, path);
    }
}

void AudioEngine::preload(const std::string& path) {
    const std::string full = files_.findFile(path);
    if (!full.empty()) backend_->preload(full);
}

void AudioEngine::declareSceneSound(const std::string& scene, const std::string& path) {
    const std::string full = files_.findFile(path);
    if (full.empty()) {
        logWarning("scene %s declares a missing sound: %s", scene.c_str(), path.c_str());
        return;
    }
    sceneSounds_[scene].insert(full);
    // Decoded at once, so that a play in the rest of the creation handler finds it ready too.
    backend_->preload(full);
}

void AudioEngine::sceneBuilt(const std::string& scene) {
    scene_ = scene;
    for (const std::string& full : sceneSounds_[scene_]) backend_->preload(full);
}

void AudioEngine::sceneShown(const std::string& scene) {
    // Shown without being handed over as built (a first scene run directly).
    if (scene != scene_) sceneBuilt(scene);
    // What still sounds from the scene before is kept by the backend until it ends.
    backend_->releaseExcept(sceneSounds_[scene_]);
}

void AudioEngine::shutdown() {
    if (!backend_) return;
    paths_.clear();
    callbacks_.clear();
    backend_->shutdown();
}

}  // namespace engine
