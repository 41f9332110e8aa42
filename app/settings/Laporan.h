// The usage report for parents: how often each learning module was opened
// and each game played (by the game's own name), with each game's best score
// and the day it was last played, written over the report picture.
#pragma once

#include <array>
#include <memory>

#include "engine/layer.h"
#include "shell/HijaiyahTables.h"

namespace engine {
class Button;
}

class Laporan : public engine::Layer {
public:
    // The counter keys in report order: the three modules, then game buttons 1..6.
    static constexpr const std::array<const char*, 9>& db_Name = tables::db_Name;

    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void backClicked();

private:
    engine::Button* close_ = nullptr;
};
