/*
 * Starts sounds on the engine's audio and keeps the ids it returns: bgmId_ for the theme, liveSfx_
 * for effects, callbacks_ for effects whose end somebody waits for. Effect paths first pass
 * through RecordedVoices::soundFor, so that a recorded take can replace the packaged sound; the
 * theme's path goes straight to the engine. Sounds report their end to onFinishCallback, which
 * drops the id and runs the waiting call-back if its owner still lives.
 */
#include "shell/MyAudioManager.h"

#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "shell/RecordedVoices.h"

MyAudioManager* MyAudioManager::instance = nullptr;

namespace {

engine::AudioEngine& audio() { return engine::Engine::get().audio(); }
constexpr int kInvalid = engine::AudioEngine::kInvalidId;

}  // namespace

MyAudioManager* MyAudioManager::getInstance() {
    if (!instance) instance = new MyAudioManager();  // lives for the process
    return instance;
}

void MyAudioManager::resetForTesting() {
    // Assigned in place, not deleted: pointers from getInstance and the `this` held by finish
    // handlers still point at a live object.
    if (!instance) return;
    *instance = MyAudioManager();
}

void MyAudioManager::playBgm(const std::string& path) {
    if (bgmId_ != kInvalid && audio().getState(bgmId_) == engine::AudioState::Playing) audio().stop(bgmId_);
    bgmId_ = audio().play(path, true, 1.0f);
    if (bgmId_ != kInvalid) {
        audio().setFinishCallback(bgmId_, [this](int id, const std::string& p) { onFinishCallback(id, p); });
    }
    if (bgmId_ != kInvalid) audio().setVolume(bgmId_, bgmVolume_);
}

void MyAudioManager::stopBgm() {
    if (bgmId_ != kInvalid) audio().stop(bgmId_);
}

bool MyAudioManager::isBgmPlaying() const {
    return bgmId_ != kInvalid && audio().getState(bgmId_) == engine::AudioState::Playing;
}

void MyAudioManager::setBgmVolume(float volume) {
    // Stored even with no theme playing; playBgm applies it to the next one.
    bgmVolume_ = volume;
    if (bgmId_ != kInvalid) audio().setVolume(bgmId_, volume);
}

void MyAudioManager::playSfx(const std::string& path, float volume, bool loop) {
    const int id = audio().play(RecordedVoices::get().soundFor(path), loop, 1.0f);
    if (id == kInvalid) return;
    audio().setVolume(id, volume);
    audio().setFinishCallback(id, [this](int i, const std::string& p) { onFinishCallback(i, p); });
    liveSfx_.push_back(id);
}

void MyAudioManager::playSfxWithCallback(const std::string& path, const engine::Node& owner,
                                         FinishCallback callback, float volume) {
    const int id = audio().play(RecordedVoices::get().soundFor(path), false, 1.0f);
    if (id == kInvalid) return;
    audio().setVolume(id, volume);
    audio().setFinishCallback(id, [this](int i, const std::string& p) { onFinishCallback(i, p); });
    if (callback) callbacks_.emplace(id, Pending{owner.weak_from_this(), std::move(callback)});  // keeps an existing entry
    liveSfx_.push_back(id);
}

void MyAudioManager::stopAllSfx() {
    // Both containers are emptied before the first stop(): should a stop run onFinishCallback, it
    // finds no call-back to run and cannot change the list being walked.
    callbacks_.clear();
    const std::vector<int> ids(liveSfx_.begin(), liveSfx_.end());
    liveSfx_.clear();
    for (int id : ids) audio().stop(id);
}

void MyAudioManager::preloadSfx(const engine::Node& layer, const std::string& path) {
    audio().declareSceneSound(layer.className(), RecordedVoices::get().soundFor(path));
}

void MyAudioManager::preloadSfx(const engine::Node& layer, std::initializer_list<std::string> paths) {
    const std::string scene = layer.className();
    for (const std::string& path : paths) audio().declareSceneSound(scene, RecordedVoices::get().soundFor(path));
}

void MyAudioManager::onFinishCallback(int id, const std::string& path) {
    engine::log("id: %d. val: %s", id, path.c_str());
    if (id == kInvalid) return;
    // The theme is in neither liveSfx_ nor callbacks_, so forgetting its id is enough; volume
    // changes then skip it.
    if (id == bgmId_) {
        bgmId_ = kInvalid;
        return;
    }
    auto it = callbacks_.find(id);
    if (it != callbacks_.end()) {
        // Held for the call: the owner outlives its own call-back.
        const auto owner = it->second.owner.lock();
        // A copy, so that the call-back may start or stop sounds (even stopAllSfx) safely.
        FinishCallback copy = it->second.callback;
        // Erased before the call, since the call-back may itself change callbacks_ and leave `it`
        // dangling.
        callbacks_.erase(it);
        if (owner && !owner->isFrozen()) copy(id, path);
    }
    liveSfx_.remove(id);
}
