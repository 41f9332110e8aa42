// The app's one front to the engine's audio: one theme track apart from any
// number of short effects, which can be silenced together and whose natural
// end can be waited for.
#pragma once

#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Node;
}

class MyAudioManager {
public:
    using FinishCallback = std::function<void(int, const std::string&)>;

    static MyAudioManager* getInstance();

    void playBgm(const std::string& path);
    void stopBgm();
    bool isBgmPlaying() const;
    void setBgmVolume(float volume);

    void playSfx(const std::string& path, float volume = 1.0f, bool loop = false);
    // `callback` runs on the effect's natural end only while `owner` lives
    // and its scene is not being left; otherwise it is dropped.
    void playSfxWithCallback(const std::string& path, const engine::Node& owner, FinishCallback callback,
                             float volume = 1.0f);
    void stopAllSfx();
    // A sound the screen `layer` (its root layer, being built) will play:
    // decoded when the screen is handed over, not on the frame it first
    // sounds, and kept while the screen is shown.
    void preloadSfx(const engine::Node& layer, const std::string& path);
    void preloadSfx(const engine::Node& layer, std::initializer_list<std::string> paths);

    // Finish handler of every sound started here; not for the scenes.
    void onFinishCallback(int id, const std::string& path);

    // True the first time it is asked in a run: the silent run's notice is shown once.
    bool takeSilenceNotice() { return !std::exchange(silenceNoticed_, true); }

    // Tests only: forget every id, as a fresh process would.
    static void resetForTesting();

private:
    MyAudioManager() = default;
    static MyAudioManager* instance;

    int bgmId_ = -1;
    struct Pending {
        std::weak_ptr<const engine::Node> owner;
        FinishCallback callback;
    };
    std::map<int, Pending> callbacks_;
    std::list<int> liveSfx_;
    float bgmVolume_ = 0.2f;
    bool silenceNoticed_ = false;
};
