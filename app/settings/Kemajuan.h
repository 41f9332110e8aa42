// One child's progress, for the parents behind the gate: every letter by
// itself and with each harakat and tanwin, coloured by what the child knows
// of it (with its legend), the pairs the child confuses most, minutes of
// practice a day over the last four weeks, the letters learnt this week,
// and the child's answers saved as a CSV file for a teacher (in the data
// folder, or as a download where the platform has them: the browser).
//
// Each cell is a coloured node named "sel_<item>" whose tag is its level
// (0 not tried, 1 needs practice, 2 learning, 3 known), so a driver reads
// the grid from the scene dump.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "shell/LearningStore.h"

namespace engine {
class Label;
}

class Kemajuan : public engine::Layer {
public:
    // The child shown; 0 = the chosen one.
    static int64_t profile;
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void exportCallback();
    void backCallback();

    // Minutes of practice on each of the `days` days up to `now` (local days, oldest first):
    // each answer's own time up to a minute, three seconds for each card looked at.
    static std::vector<double> minutesPerDay(const std::vector<Answer>& answers, double now, int days = 28);
    // The answers as CSV, one line each, with a header.
    static std::string csv(const std::vector<Answer>& answers);
    // The file the CSV goes to: "jawaban-<name>.csv" beside the settings, the name made safe.
    static std::string csvFile(const Profile& child);

private:
    Profile child_;
    engine::Label* saved_ = nullptr;
    bool leaving_ = false;
};
