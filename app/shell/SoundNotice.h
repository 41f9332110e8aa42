// The small notice "Suara tidak tersedia" over the main menu when the run is
// silent because the computer has no sound device: once a run, gone after a
// few seconds or at the first tap (which still reaches the menu below).
#pragma once

#include <memory>

#include "engine/layer.h"

class SoundNotice : public engine::Layer {
public:
    static constexpr const char* kText = "Suara tidak tersedia";
    static constexpr float kShownSeconds = 4.f;

    // Adds the notice to `menu` when the engine runs without sound and the
    // notice has not been shown in this run yet; true when it was added.
    static bool showIfSilent(engine::Node& menu);

    bool init() override;
    bool onTouchBegan(engine::Touch& touch) override;
    const char* kind() const override { return "SoundNotice"; }

private:
    bool leaving_ = false;
};
