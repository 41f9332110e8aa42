// The two mode buttons of each module: the other mode opens at once, without
// a transition and with every sound cut off; the current mode's button does
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar1.h"
#include "learn/Belajar2.h"
#include "learn/Belajar3.h"
#include "learn/Belajar4.h"
#include "learn/Belajar5.h"
#include "learn/Belajar6.h"

namespace {

// One row per scene. The pictures are told apart by their last letter: "a" marks the mode that is
// open and "b" the one that can be opened.
struct ModeCase {
    const char* scene;
    std::shared_ptr<engine::Scene> (*make)();
    const char* ownMode;    // picture of this mode's button
    const char* otherMode;  // picture of the other mode's button
    const char* opens;
};

// The scenes form pairs, 1 with 2, 3 with 4 and 5 with 6, and each pair is tested in both
// directions.
const ModeCase kModes[] = {
    {"Belajar1", &Belajar1::createScene, "belajar/1a.png", "belajar/2b.png", "Belajar2"},
    {"Belajar2", &Belajar2::createScene, "belajar/2a.png", "belajar/1b.png", "Belajar1"},
    {"Belajar3", &Belajar3::createScene, "belajar/1a.png", "belajar/2b.png", "Belajar4"},
    {"Belajar4", &Belajar4::createScene, "belajar/2a.png", "belajar/1b.png", "Belajar3"},
    {"Belajar5", &Belajar5::createScene, "belajar/1a.png", "belajar/2b.png", "Belajar6"},
    {"Belajar6", &Belajar6::createScene, "belajar/2a.png", "belajar/1b.png", "Belajar5"},
};

class ModeTest : public learn_test::LearnTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, TheOtherModeOpensAtOnceWithItsSoundsCutOff) {
    const ModeCase& c = GetParam();
    open(c.make());
    h.advance(0.5);
    // Running a scene is itself recorded as a scene change, so it must leave the trace before the
    // check for none.
    h.clearEvents();
    tap(c.ownMode);
    h.advance(0.5);
    EXPECT_TRUE(scenes().empty());

    // Starts a sound by hand so that one is certain to be playing at the switch. Its id has to be
    // read before the trace is cleared.
    MyAudioManager::getInstance()->playSfx("sound/judul.mp3");
    const int voice = static_cast<int>(h.events("audio-play").back().num("id"));
    h.clearEvents();
    tap(c.otherMode);
    // A single frame is allowed: a delayed change would not show yet.
    h.frames(1);
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), c.opens);
    EXPECT_EQ(changes[0].str("transition"), "none");
    bool stopped = false;
    // Other sounds may be stopped as well, so the loop looks for this id among all the stops
    // instead of expecting exactly one.
    for (const auto& e : h.events("audio-stop")) stopped |= static_cast<int>(e.num("id")) == voice;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ModeTest, ::testing::ValuesIn(kModes),
                         [](const auto& p) { return std::string(p.param.scene); });

}  // namespace
