// The usage report (nine stored counters in their cells) and the credits
// (a rising panel, three ways back, one way out).
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/label.h"
#include "settings/Info.h"
#include "settings/Laporan.h"

namespace {

using gametest::GameTest;

// Checks two scenes reached from the settings. For the report, counters are written to the store
// first, then the scene is opened and its labels are read back from the panel in child order. For
// the credits, time is advanced in steps that fall just before and just after the panel's
// one-second rise and sink, so position and scene change can be checked on both sides. Both
// fixtures find their panel by its picture, and the recorded scene changes show where each way out
// leads.
class ReportTest : public GameTest {
protected:
    // The nine counter labels on the report panel, in the order they were added.
    std::vector<engine::Label*> cells() const {
        std::vector<engine::Label*> out;
        // Without the panel the list stays empty, and the caller's size check reports it.
        auto* panel = h->findImage("menu/setting/laporan.png");
        if (!panel) return out;
        for (const auto& c : panel->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get())) out.push_back(l);
        return out;
    }
};

TEST_F(ReportTest, NineCountersInReportOrderAtTheirGridPointsZeroWhenNeverWritten) {
    auto& store = h->engine().settings();
    // Three different values at scattered places, so a label reading the wrong key or standing in
    // the wrong order shows up. The other six keys stay unwritten and must read 0.
    store.setIntegerForKey("belajar2", 1234);
    store.setIntegerForKey("bermain1", 7);
    store.setIntegerForKey("bermain6", 40);
    h->run(Laporan::createScene());
    const auto labels = cells();
    ASSERT_EQ(labels.size(), 9u);
    // The three belajar counters come first, then the six bermain ones: belajar2 is index 1,
    // bermain1 index 3 and bermain6 index 8.
    const char* expected[9] = {"0", "1234", "0", "7", "0", "0", "0", "0", "40"};
    // Three cells 179 apart in the upper row, then six cells 147 apart in the lower.
    const float xs[9] = {360, 539, 718, 171, 318, 465, 612, 759, 906};
    const float panelH = h->findImage("menu/setting/laporan.png")->getContentSize().height;
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(Laporan::db_Name[i]);
        EXPECT_EQ(labels[i]->getString(), expected[i]);
        EXPECT_NEAR(labels[i]->getPositionX(), xs[i], 0.01);
        // Heights are measured down from the panel's top and rounded down. A panel 700 high would
        // put the rows at 388 and 137.
        EXPECT_NEAR(labels[i]->getPositionY(), std::floor(panelH - (i < 3 ? 312.f : 563.f)), 0.01);
        EXPECT_EQ(labels[i]->getFontFile(), "fonts/Doctor Soos Bold 2.1.ttf");
        EXPECT_EQ(labels[i]->getTextColor(), (engine::Color4B{0, 0, 0, 255}));
    }
    EXPECT_EQ(std::string(Laporan::db_Name[0]), "belajar1");
    EXPECT_EQ(std::string(Laporan::db_Name[8]), "bermain6");
    // The three events are the writes at the top of this test, which is why the record is not
    // cleared before this count.
    EXPECT_TRUE(h->events("store").size() == 3u) << "the report writes nothing";
}

TEST_F(ReportTest, CloseAndTheBackKeyReturnToTheSettingsThroughAHalfSecondFadeSilently) {
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "close button");
        restart();
        h->run(Laporan::createScene());
        h->clearEvents();
        if (key)
            h->key(engine::KeyCode::Back);
        else
            ASSERT_TRUE(h->tapName("b_exit"));
        h->frames(1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/fade/0.5"});
        EXPECT_EQ(plays("sound/touch.mp3"), 0);
    }
}

class CreditsTest : public GameTest {
protected:
    // Looks the panel up afresh on each call, so no pointer is kept from one restart to the next.
    // Returns null when no direct child of the scene has the picture.
    engine::Node* panel() const {
        for (const auto& c : root<Info>()->getChildren())
            if (c->picturePath() == "menu/setting/credits.png") return c.get();
        return nullptr;
    }
};

TEST_F(CreditsTest, ThePanelRisesInASecondWithFiveRolesAndTheirNames) {
    h->run(Info::createScene());
    const engine::Size vs = h->director().getVisibleSize();
    ASSERT_NE(panel(), nullptr);
    const float H = panel()->getContentSize().height;
    // Starts a full panel height below the bottom edge.
    EXPECT_FLOAT_EQ(panel()->getPositionY(), -H);
    h->advance(0.5);
    EXPECT_GT(panel()->getPositionY(), -H);
    // 1.05 s in all, just past the end of the rise.
    h->advance(0.55);
    EXPECT_NEAR(panel()->getPositionY(), vs.height * 0.5f + 45.f, 0.01);
    for (size_t k = 0; k < Info::kCredits.size(); ++k) {
        auto* heading = h->findText(Info::kCredits[k].first);
        ASSERT_NE(heading, nullptr) << k;
        // Rows are 85 apart, so the headings run 513, 428, 343 and so on to 173 for k = 4, with
        // each name 35 below its heading.
        EXPECT_NEAR(heading->getPositionY(), 513.f - 85.f * static_cast<float>(k), 0.01);
        EXPECT_EQ(heading->getParent(), panel());
        auto* name = h->findText(Info::kCredits[k].second, k == 4 ? 0 : static_cast<int>(k));
        ASSERT_NE(name, nullptr) << k;
        EXPECT_NEAR(name->getPositionY(), 478.f - 85.f * static_cast<float>(k), 0.01);
    }
}

TEST_F(CreditsTest, BackButtonAndCloseButtonPressThemselvesTheKeyDoesNotAllSinkForASecond) {
    struct Case {
        const char* how;
        bool backPressed, closePressed;
    };
    for (const Case c : {Case{"b_back", true, false}, Case{"b_exit", false, true}, Case{"key", false, false}}) {
        SCOPED_TRACE(c.how);
        restart();
        h->run(Info::createScene());
        h->advance(1.2);
        h->clearEvents();
        auto* back = h->findName("b_back");
        auto* close = h->findName("b_exit");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(close, nullptr);
        if (std::string(c.how) == "key")
            h->key(engine::KeyCode::Back);
        else
            ASSERT_TRUE(h->tapName(c.how));
        h->advance(0.1);
        // A pressed button has shrunk after 0.1 s. Checking both buttons shows that one way out
        // does not press the other's button, and that the key presses neither.
        EXPECT_EQ(back->getScale() < 0.99f, c.backPressed);
        EXPECT_EQ(close->getScale() < 0.99f, c.closePressed);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        // 0.95 s after the input the panel is still sinking and the scene has not changed; the
        // next 0.1 s takes it past the full second.
        h->advance(0.85);
        EXPECT_LT(panel()->getPositionY(), 0.f) << "sinking";
        EXPECT_TRUE(scenes().empty());
        h->advance(0.1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/none/0.0"});
    }
}

TEST_F(CreditsTest, BackAndCloseTogetherLeaveOnce) {
    h->run(Info::createScene());
    h->advance(1.2);
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_back"));
    // The second tap still lands on its button, so the scene itself has to ignore it. The key
    // press 0.3 s later tries once more while the panel sinks.
    ASSERT_TRUE(h->tapName("b_exit"));
    h->advance(0.3);
    h->key(engine::KeyCode::Back);
    h->advance(2.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/none/0.0"});
    EXPECT_EQ(h->rootClass(), "Setting");
}

}  // namespace
