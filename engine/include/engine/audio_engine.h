// The engine's audio front: resource paths, finish call-backs delivered on
// the main thread, and trace events, over an AudioBackend.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio_backend.h"

namespace engine {

class FileUtils;
class Node;
class Trace;

class AudioEngine {
public:
    static constexpr int kInvalidId = AudioBackend::kInvalidId;
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    AudioEngine(std::unique_ptr<AudioBackend> backend, FileUtils& files, Trace& trace);
    ~AudioEngine();

    // `path` is a resource path ("sound/touch.mp3"). kInvalidId when the file
    // is missing or the backend refuses it.
    int play(const std::string& path, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void stopAll();
    void setVolume(int id, float volume);
    AudioState getState(int id) const;
    void pauseAll();
    void resumeAll();
    // Runs once when `id` ends by itself (never after stop). Replaces an earlier one.
    // For call-backs of objects that outlive every frame (the app's audio manager).
    void setFinishCallback(int id, FinishCallback cb);
    // The same, tied to `owner` as its schedules are: dropped once the node is
    // gone or frozen (its scene being left), so it never runs on a freed layer.
    void setFinishCallback(int id, const Node& owner, FinishCallback cb);

    // Main thread, once a frame: advances the backend and delivers finishes.
    void update(double dt);

    // Decodes a sound (resource path) ahead of its first play, where the backend decodes at all.
    void preload(const std::string& path);
    // The sounds follow the scene: each scene (by class) is remembered with
    // the effects it declared while it was built and those it played.
    // `path` is one of `scene`'s own, declared by its creation handler: it is
    // decoded now, again whenever the scene is built, and kept while it is shown.
    void declareSceneSound(const std::string& scene, const std::string& path);
    // `scene` has been built and handed to the director: what it declared or
    // played on an earlier showing is decoded now, in the frame that built
    // it, rather than in the frame of its first play; its plays from now on
    // are its own, though the scene before may still show (a transition).
    void sceneBuilt(const std::string& scene);
    // `scene` is the one shown (a transition has ended): every decoded sound
    // that is neither its own nor playing is freed.
    void sceneShown(const std::string& scene);
    void shutdown();

    AudioBackend& backend() { return *backend_; }

private:
    std::unique_ptr<AudioBackend> backend_;
    FileUtils& files_;
    Trace& trace_;
    std::map<int, std::string> paths_;
    struct Finish {
        FinishCallback cb;
        std::weak_ptr<const Node> owner;
        bool tied = false;  // to `owner`
    };
    std::map<int, Finish> callbacks_;
    std::string scene_;
    std::map<std::string, std::set<std::string>> sceneSounds_;  // scene -> full paths of its effects
};

}  // namespace engine
