// The sing-along song: a title card over the intro, then ten episode layers
// swapped in on a fixed timeline against the song, which alone decides the
// end (the replay popup follows). The back key leaves to the main menu.
// Where the platform brings the song's files in later (the browser), a
// short wait is shown first and the song begins once they are in.
#pragma once

#include <memory>
#include <vector>

#include "engine/label.h"
#include "engine/layer.h"

class Zarirur : public engine::Layer {
public:
    // Seconds each episode waits after the previous swap, in timeline order.
    static const std::vector<float>& timelineWaits();

    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    void update(float dt) override;

    void Add(const std::shared_ptr<engine::Layer>& layer);
    void Clear();
    void backClick();
    void Selesai();

    const std::vector<std::shared_ptr<engine::Layer>>& episodeLayers() const { return episodes; }

    // The resource pack of the song's files.
    static constexpr const char* kSongPack = "song";

private:
    void begin();
    void buildTitleCard();
    void buildWaitCard();

    std::vector<std::shared_ptr<engine::Layer>> episodes;
    std::vector<float> episodeWaits;
    bool leaving_ = false;
    engine::Node* waitCard_ = nullptr;
    engine::Label* waitText_ = nullptr;
    float retryIn_ = 0.f;  // seconds until a failed fetch is asked for again
};
