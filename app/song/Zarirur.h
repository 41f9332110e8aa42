// The sing-along song: a title card over the intro, then ten episode layers
// swapped in on a fixed timeline against the song, which alone decides the
// end (the replay popup follows). The back key leaves to the main menu.
#pragma once

#include <memory>
#include <vector>

#include "engine/layer.h"

class Zarirur : public engine::Layer {
public:
    // Seconds each episode waits after the previous swap, in timeline order.
    static const std::vector<float>& timelineWaits();

    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void Add(const std::shared_ptr<engine::Layer>& layer);
    void Clear();
    void backClick();
    void Selesai();

    const std::vector<std::shared_ptr<engine::Layer>>& episodeLayers() const { return episodes; }

private:
    void buildTitleCard();

    std::vector<std::shared_ptr<engine::Layer>> episodes;
    std::vector<float> episodeWaits;
    bool leaving_ = false;
};
