// The credits: a panel that rises into view with five roles and who filled
// them; back, close or the back key let it sink again before the settings.
// Its licences button opens the page of the licences.
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "engine/layer.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

class Info : public engine::Layer {
public:
    // (heading, name), top to bottom.
    static const std::array<std::pair<const char*, const char*>, 5> kCredits;

    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void backClick();
    void closeClick();
    // The licences' page.
    void lisensiClick();

private:
    // The panel sinks, `pressed` (if any) gives its press, and the settings follow after 1.0 s.
    void leave(engine::Button* pressed);

    engine::Size visibleSize_;
    engine::Sprite* panel_ = nullptr;
    engine::Button* back_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Button* licences_ = nullptr;
    bool leaving_ = false;
};
