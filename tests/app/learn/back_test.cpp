// Leaving the learning scenes: the back button and the device back key reach
// the same menu through the same fade, only the button pulses; the theme is
// silent in the letter cards and the harakat list and back at 0.3 after.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar.h"
#include "learn/Belajar1.h"
#include "learn/Belajar2.h"
#include "learn/Belajar3.h"
#include "learn/Belajar4.h"
#include "learn/Belajar5.h"
#include "learn/Belajar6.h"

namespace {

struct BackCase {
    const char* scene;
    std::shared_ptr<engine::Scene> (*make)();
    const char* target;
    double fade;
    double themeInScene;  // volume the theme has while the scene shows
    double themeAfter;    // after leaving
};

const BackCase kBackCases[] = {
    {"Belajar", &Belajar::createScene, "MainMenu", 1.0, 0.3, 0.3},
    {"Belajar1", &Belajar1::createScene, "Belajar", 0.5, 0.0, 0.3},
    {"Belajar2", &Belajar2::createScene, "Belajar", 0.5, 0.0, 0.3},
    {"Belajar3", &Belajar3::createScene, "Belajar", 0.5, 0.0, 0.3},
    {"Belajar4", &Belajar4::createScene, "Belajar", 0.5, 0.3, 0.3},
    {"Belajar5", &Belajar5::createScene, "Belajar", 0.5, 0.3, 0.3},
    {"Belajar6", &Belajar6::createScene, "Belajar", 0.5, 0.3, 0.3},
};

class LeavingTest : public learn_test::LearnTest,
                    public ::testing::WithParamInterface<std::tuple<BackCase, bool>> {
protected:
    double themeVolume() const {
        double volume = -1;
        for (const auto& e : h.events("audio-volume"))
            if (static_cast<int>(e.num("id")) == themeId_) volume = e.num("volume");
        return volume;
    }
    void startTheme() {
        MyAudioManager::getInstance()->setBgmVolume(0.3f);
        MyAudioManager::getInstance()->playBgm("sound/theme.mp3");
        themeId_ = static_cast<int>(h.events("audio-play").back().num("id"));
    }

    int themeId_ = -1;
};

TEST_P(LeavingTest, BackReachesItsMenuOnceWithThePulseOnlyFromTheButton) {
    const auto& [c, byKey] = GetParam();
    startTheme();
    open(c.make());
    ASSERT_EQ(h.rootClass(), c.scene);
    EXPECT_NEAR(themeVolume(), c.themeInScene, 1e-6);
    h.advance(0.5);

    engine::Node& back = node("stage/b_back.png");
    const double pressed = h.time();
    if (byKey) {
        h.key(engine::KeyCode::Back);
        h.key(engine::KeyCode::Back);  // a second press must not start a second return
    } else {
        h.tapNode(&back);
        h.tapNode(&back);
    }
    h.advance(0.1);
    if (byKey) {
        EXPECT_FLOAT_EQ(back.getScale(), 1.0f);
    } else {
        EXPECT_LT(back.getScale(), 0.95f);
    }
    int touches = 0;
    for (const auto& e : h.events("audio-play"))
        touches += e.t >= pressed && e.str("path") == "sound/touch.mp3";
    EXPECT_EQ(touches, 1);

    h.advance(1.5);
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 2u);  // the scene itself, then its menu
    EXPECT_EQ(changes[1].str("name"), c.target);
    EXPECT_EQ(changes[1].str("transition"), "fade");
    EXPECT_DOUBLE_EQ(changes[1].num("duration"), c.fade);
    EXPECT_NEAR(changes[1].t - pressed, 0.3, learn_test::kSlack);
    EXPECT_NEAR(themeVolume(), c.themeAfter, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EveryLearningScene, LeavingTest,
                         ::testing::Combine(::testing::ValuesIn(kBackCases), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).scene) +
                                    (std::get<1>(p.param) ? "ByKey" : "ByButton");
                         });

}  // namespace
