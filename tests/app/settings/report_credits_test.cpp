// The usage report (each module and game by how often it was played, best
// scores and last days, numbers inside their slots) and the credits
// (a rising panel, three ways back, one way out).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/label.h"
#include "settings/Info.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "learn/Belajar.h"
#include "settings/Laporan.h"
#include "shell/UsageLog.h"

namespace {

using gametest::GameTest;

class ReportTest : public GameTest {
protected:
    // Searches only the direct children of the panel's picture, so a node of the same name
    // elsewhere in the scene is not mistaken for a cell. The result is null if the panel or the
    // child is missing, or if the child is no label.
    engine::Label* cell(const std::string& name) const {
        auto* panel = h->findImage("menu/setting/laporan.png");
        if (!panel) return nullptr;
        for (const auto& c : panel->getChildren())
            if (c->getName() == name) return dynamic_cast<engine::Label*>(c.get());
        return nullptr;
    }
    std::string text(const std::string& name) const {
        auto* l = cell(name);
        return l ? l->getString() : "<none>";
    }
    // The numbers of the nine cells: the three modules, then the six games in menu order.
    std::vector<std::string> counts() const {
        std::vector<std::string> out;
        for (const char* key : {"belajar1", "belajar2", "belajar3"}) out.push_back(text(key));
        for (const char* game : usage::kGames) out.push_back(text(usage::playsKey(game)));
        return out;
    }
    void showReport() {
        // Builds the report anew, so it shows the counters as they stand now and not as they were
        // when an earlier report opened.
        h->director().replaceScene(Laporan::createScene());
        h->frames(1);
    }

    // Chooses game button `n` on the game menu (and a level) and leaves the game once it runs.
    void playFromTheMenu(int n) {
        h->director().replaceScene(StagePlayScene::createScene());
        h->advance(2.0);
        ASSERT_TRUE(h->tapImage("stage/bermain" + std::to_string(n) + ".png")) << n;
        h->advance(3.0);
        // Some games ask for a level first and others start directly; the tap is made only where
        // that screen has come up.
        if (h->rootClass() == "selectLevel") {
            ASSERT_TRUE(h->tapImage("gameplay/level/b_level.png"));
            h->advance(2.0);
        }
        // Buttons count from 1 and kGames from 0, so button 3 must open kGames[2]. A failed ASSERT
        // returns from this helper only; the calling test carries on.
        ASSERT_EQ(h->rootClass(), usage::kGames[static_cast<size_t>(n - 1)]);
    }
    // The result screen of game button `n`, and its replay.
    void replay(int n) {
        // Tells the result screen which game was just played, so it must be set before the scene
        // is created; replay then has to open that same game.
        _Helper::learn_play = n;
        h->director().replaceScene(Result::createScene(30, 1));
        h->advance(4.0);
        ASSERT_TRUE(h->tapImage("gameplay/result/b_replay.png"));
        h->advance(3.0);
        ASSERT_EQ(h->rootClass(), usage::kGames[static_cast<size_t>(n - 1)]);
    }
    // Opens each module once from the learning menu.
    void learnEachModuleOnce() {
        for (int n = 1; n <= 3; ++n) {
            h->director().replaceScene(Belajar::createScene());
            h->advance(2.0);
            ASSERT_TRUE(h->tapImage("stage/belajar" + std::to_string(n) + ".png"));
            h->advance(4.0);
        }
    }
};

TEST_F(ReportTest, AfterKnownPlaysEachModuleAndGameShowsHowOftenItWasPlayed) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;  // an installation's counters before the session
        std::vector<std::string> shown;
    };
    // The script below plays each module once and each game once, then replays the first, so a
    // fresh installation shows 1 everywhere and 2 for the first game. In the second case each
    // stored counter is worth one earlier play, whether it says 1 or 2: the first game shows 1 + 2
    // = 3 although 2 was stored, and the fifth shows 1 + 1 = 2.
    const Case cases[] = {
        {"a fresh installation", {}, {"1", "1", "1", "2", "1", "1", "1", "1", "1"}},
        // What the version before this one stored after each module and each game was played once:
        // the first game counted twice, the fifth and sixth buttons the starts of other games too.
        {"counters of the version before",
         {{"belajar1", 1}, {"belajar2", 1}, {"belajar3", 1}, {"bermain1", 2}, {"bermain2", 1}, {"bermain3", 1},
          {"bermain4", 1}, {"bermain5", 2}, {"bermain6", 2}},
         {"2", "2", "2", "3", "2", "2", "2", "2", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        for (const auto& [key, value] : c.stored) h->engine().settings().setIntegerForKey(key, value);
        // The report opens on the stored counters before any play, so the counts checked at the
        // end also cover old values that have already been shown once.
        h->run(Laporan::createScene());
        h->frames(1);
        learnEachModuleOnce();
        for (int n = 1; n <= 6; ++n) playFromTheMenu(n);
        replay(1);
        showReport();
        EXPECT_EQ(counts(), c.shown);
        // Nothing stored before is lost.
        for (const auto& [key, value] : c.stored) EXPECT_GE(h->engine().settings().getIntegerForKey(key), value) << key;
    }
}

TEST_F(ReportTest, EachGameShowsItsBestScoreAndTheDayItWasLastPlayed) {
    test::HarnessConfig config;
    // The day is a number written as year, month, day, so 20270104 must come out as "4 Jan 2027".
    // Fixing it keeps the expectation independent of the real clock.
    config.today = 20270104;
    h = std::make_unique<test::Harness>(config);
    auto& store = h->engine().settings();
    store.setIntegerForKey("tertinggi_Play2", 70);  // stored by the quiz itself
    h->run(Laporan::createScene());
    h->frames(1);
    playFromTheMenu(1);
    usage::recordScore("Play1", 40);
    // The lower score comes second on purpose: the best must stay 40 and not become the latest.
    usage::recordScore("Play1", 30);
    showReport();
    EXPECT_EQ(text("tertinggi_Play1"), "Terbaik 40");
    EXPECT_EQ(text("terakhir_Play1"), "4 Jan 2027");
    EXPECT_EQ(text("tertinggi_Play2"), "Terbaik 70");
    // Play2 has a stored best score but was not played in this session, so its score shows while
    // its day stays empty.
    EXPECT_EQ(text("terakhir_Play2"), "");
    EXPECT_EQ(text("tertinggi_Play6"), "Belum main");
    EXPECT_EQ(usage::dateText(20261231), "31 Des 2026");
    // Month 13 does not exist; the result is an empty text, not a wrong date.
    EXPECT_EQ(usage::dateText(20261301), "");
}

TEST_F(ReportTest, LargeNumbersStayInsideTheirSlots) {
    auto& store = h->engine().settings();
    store.setIntegerForKey("belajar2", 1234);
    store.setIntegerForKey("belajar3", 98765);
    // With this flag set, the main_ counters are shown exactly as stored, as the check of
    // main_Play5 below relies on.
    store.setBoolForKey("main_dari_bermain", true);
    store.setIntegerForKey("main_Play4", 123456);
    // The largest 32-bit signed value, ten digits long, which makes it the widest positive count
    // an int can hold.
    store.setIntegerForKey("main_Play5", 2147483647);
    h->run(Laporan::createScene());
    h->frames(1);
    EXPECT_EQ(text("belajar2"), "1234");
    EXPECT_EQ(text("belajar3"), "98765");
    EXPECT_EQ(text("main_Play5"), "2147483647");
    struct Slot {
        const char* name;
        float width;
    };
    for (const Slot& s : {Slot{"belajar2", 112.f}, Slot{"belajar3", 112.f}, Slot{"main_Play4", 104.f},
                          Slot{"main_Play5", 104.f}, Slot{"main_Play1", 104.f}}) {
        SCOPED_TRACE(s.name);
        auto* l = cell(s.name);
        ASSERT_NE(l, nullptr);
        // The world box includes the label's scale, so a number that was shrunk to fit passes.
        // Eight units of the slot must stay free: 104 of 112 for the modules, 96 of 104 for the
        // games.
        EXPECT_LE(l->getWorldBoundingBox().size.width, s.width - 8.f);
        EXPECT_GT(l->getWorldBoundingBox().size.width, 0.f);
    }
    EXPECT_FLOAT_EQ(cell("main_Play1")->getScale(), 1.f);  // a short number keeps its size
    // A best score of any length stays on its cell's face (122 wide).
    usage::recordScore("Play4", 2147483647);
    showReport();
    EXPECT_LE(cell("tertinggi_Play4")->getWorldBoundingBox().size.width, 122.f - 8.f);
}

TEST_F(ReportTest, CloseAndTheBackKeyReturnToTheSettingsThroughAHalfSecondFadeSilently) {
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "close button");
        restart();
        h->run(Laporan::createScene());
        // Forgets the opening of the report itself, so the list checked below holds only the scene
        // that leaving it starts.
        h->clearEvents();
        if (key)
            h->key(engine::KeyCode::Back);
        else
            ASSERT_TRUE(h->tapName("b_exit"));
        h->frames(1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/fade/0.5"});
        // No touch sound here, unlike the ways out of the credits and the settings, which play it
        // once.
        EXPECT_EQ(plays("sound/touch.mp3"), 0);
    }
}

class CreditsTest : public GameTest {
protected:
    // The panel is recognised by its picture among the scene's direct children and looked up
    // afresh at each call, so it still works after a restart.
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
    // The panel starts one full height below the bottom edge. It must be on its way at 0.5 s and
    // at rest at 1.05 s, just after the one-second rise ends.
    EXPECT_FLOAT_EQ(panel()->getPositionY(), -H);
    h->advance(0.5);
    EXPECT_GT(panel()->getPositionY(), -H);
    h->advance(0.55);
    EXPECT_NEAR(panel()->getPositionY(), vs.height * 0.5f + 45.f, 0.01);
    for (size_t k = 0; k < Info::kCredits.size(); ++k) {
        auto* heading = h->findText(Info::kCredits[k].first);
        ASSERT_NE(heading, nullptr) << k;
        // Rows are 85 apart with the name 35 below its heading: for k = 2 the heading stands at
        // 513 - 170 = 343 and the name at 308. These are positions within the panel, so its rise
        // does not change them.
        EXPECT_NEAR(heading->getPositionY(), 513.f - 85.f * static_cast<float>(k), 0.01);
        EXPECT_EQ(heading->getParent(), panel());
        // For the first four rows the name is looked up as match number k of its text, which tells
        // rows with the same text apart; the fifth is the first match of its own.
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
        // Comparing two booleans checks both directions: the button that was used must have
        // shrunk, and the other must not have.
        EXPECT_EQ(back->getScale() < 0.99f, c.backPressed);
        EXPECT_EQ(close->getScale() < 0.99f, c.closePressed);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        h->advance(0.85);
        // At 0.95 s the panel has sunk past the bottom edge but no scene has been asked for; the
        // change comes between 0.95 and 1.05 s after the tap.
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
    ASSERT_TRUE(h->tapName("b_exit"));
    h->advance(0.3);
    // The third attempt comes while the panel is already sinking. Three ways out within 0.3 s must
    // still start a single scene change.
    h->key(engine::KeyCode::Back);
    h->advance(2.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/none/0.0"});
    EXPECT_EQ(h->rootClass(), "Setting");
}

TEST_F(CreditsTest, TheLicencesOpenInAPageOfTheAppAndLeadBackToTheCredits) {
    h->run(Info::createScene());
    h->advance(1.2);
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_lisensi"));
    h->advance(1.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Lisensi/fade/0.5"});
    EXPECT_EQ(plays("sound/touch.mp3"), 1);
    const auto loads = h->events("web");
    ASSERT_EQ(loads.size(), 1u);
    const std::string url = loads[0].str("url");
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_NE(url.find("/web/lisensi.html"), std::string::npos) << url;
    // The page holds every font's licence in full, not a pointer to a file.
    std::ifstream page(url.substr(7));
    // The extra parentheses around the first iterator are needed: without them the line could be
    // read as the declaration of a function named text.
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    for (const char* font : {"Comfortaa-LICENSE.txt", "ComicNeue-LICENSE.txt", "Amiri-LICENSE.txt"})
        EXPECT_NE(text.find(font), std::string::npos) << font;
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE"), std::string::npos);
    // The marker is where the licences are put in; if it were still there, the page would have
    // been delivered unfilled.
    EXPECT_EQ(text.find("<!-- LICENCES -->"), std::string::npos);
    EXPECT_TRUE(h->events("host").empty()) << "the banner is left alone inside the settings";

    h->clearEvents();
    h->key(engine::KeyCode::Back);
    h->advance(0.6);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Info/fade/0.5"});
}

}  // namespace
