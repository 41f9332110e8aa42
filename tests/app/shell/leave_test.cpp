// Once a leave is accepted, the screen being left does nothing more of its
// own: from the back (or main button) on, the only sounds that start are the
// leave's own (the tap, and the theme a game restarts) and those of the next
// screen, and a game that was left stores nothing and never reaches its
// result. One table over the learning modules, the main menu and the quizzes,
// at the moments where something of the old screen is still pending.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "games/Play2.h"
#include "games/Play3.h"
#include "games/StagePlayScene.h"
#include "learn/Belajar.h"
#include "learn/Belajar1.h"
#include "learn/Belajar2.h"
#include "learn/Belajar3.h"
#include "learn/Belajar4.h"
#include "learn/Belajar5.h"
#include "learn/Belajar6.h"
#include "shell/MainMenu.h"

namespace {

using gametest::GameTest;
using Step = std::function<void(test::Harness&)>;

constexpr const char* kAutoOff = "belajar/b_otomatis1.png";

void backKey(test::Harness& h) { h.key(engine::KeyCode::Back); }
void backButton(test::Harness& h) { ASSERT_TRUE(h.tapImage("stage/b_back.png")); }
void nothing(test::Harness&) {}
void automaticOn(test::Harness& h) { ASSERT_TRUE(h.tapImage(kAutoOff)); }

struct LeaveCase {
    std::string name;
    std::shared_ptr<engine::Scene> (*open)();
    Step before;  // right after opening
    double at;    // seconds after opening
    Step leave;   // the leave, with whatever the child does in the same frame
    Step after;   // 0.1 s later, while the leave waits
    std::string target;
    bool game;  // restarts the theme on leaving; must store nothing
};

std::vector<LeaveCase> cases() {
    std::vector<LeaveCase> out;
    struct Module {
        const char* name;
        std::shared_ptr<engine::Scene> (*make)();
        bool list;
    };
    for (const Module m : {Module{"Belajar1", &Belajar1::createScene, true},
                           Module{"Belajar3", &Belajar3::createScene, true},
                           Module{"Belajar5", &Belajar5::createScene, true},
                           Module{"Belajar2", &Belajar2::createScene, false},
                           Module{"Belajar4", &Belajar4::createScene, false},
                           Module{"Belajar6", &Belajar6::createScene, false}}) {
        const std::string n = m.name;
        // Automatic on at 0.1 s: its next step falls due at 2.1 s, in the leave's wait.
        out.push_back({n + " automatic, just before a step", m.make, automaticOn, 1.95, backKey, nothing,
                       "Belajar", false});
        out.push_back({n + " automatic, mid-step", m.make, automaticOn, 2.3, backButton, nothing, "Belajar",
                       false});
        if (m.list) {
            // Syllables at 1.0, 2.0 and 3.0 s: the second falls due in the leave's wait.
            out.push_back({n + " between two syllables", m.make, nothing, 1.8, backKey, nothing, "Belajar", false});
            out.push_back({n + " back, then an arrow", m.make, nothing, 1.5, backKey,
                           [](test::Harness& h) { h.tapImage("belajar/b_right.png"); }, "Belajar", false});
        } else {
            out.push_back({n + " during a card's feedback", m.make, nothing, 0.5,
                           [](test::Harness& h) {
                               ASSERT_TRUE(h.tapImage("gameplay/hijaiyah/5.png"));
                               backKey(h);
                           },
                           nothing, "Belajar", false});
        }
    }
    for (const char* button : {"b_study", "b_play"}) {
        // The greeting falls due 2.5 s after the menu opens, during the move-in or fade.
        out.push_back({std::string("MainMenu ") + button + " before the greeting", &MainMenu::createScene, nothing,
                       2.2, [button](test::Harness& h) { ASSERT_TRUE(h.tapName(button, 2)); }, nothing,
                       button == std::string("b_study") ? "Belajar" : "StagePlayScene", false});
    }
    struct Quiz {
        const char* name;
        std::shared_ptr<engine::Scene> (*make)();
    };
    for (const Quiz q : {Quiz{"Play2", &Play2::createScene}, Quiz{"Play3", &Play3::createScene}}) {
        const std::string n = q.name;
        out.push_back({n + " mid-question", q.make, nothing, 3.0, backKey, nothing, "StagePlayScene", true});
        out.push_back({n + " an answer and back in one frame", q.make, nothing, 7.0,
                       [](test::Harness& h) {
                           ASSERT_TRUE(h.tapText("Kasrah"));
                           backButton(h);
                       },
                       nothing, "StagePlayScene", true});
        for (const double early : {0.8, 0.3}) {
            out.push_back({n + " " + std::to_string(early) + " s before the end of the clock", q.make, nothing,
                           89.0 - early, backKey, nothing, "StagePlayScene", true});
        }
    }
    return out;
}

class LeaveTest : public GameTest {
protected:
    // What `target` plays by itself in its first seconds.
    std::set<std::string> ownSounds(const std::string& target) {
        static const std::map<std::string, std::shared_ptr<engine::Scene> (*)()> kTargets{
            {"Belajar", &Belajar::createScene}, {"StagePlayScene", &StagePlayScene::createScene}};
        restart();
        h->run(kTargets.at(target)());
        h->advance(5.0);
        std::set<std::string> out;
        for (const auto& e : h->events("audio-play")) out.insert(e.str("path"));
        return out;
    }
};

TEST_F(LeaveTest, AfterALeaveOnlyTheLeavesAndTheNextScreensOwnSoundsStart) {
    for (const LeaveCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::set<std::string> allowed = ownSounds(c.target);
        allowed.insert("sound/touch.mp3");
        if (c.game) allowed.insert("sound/theme.mp3");

        restart();
        musicPlaying(true);
        h->run(c.open());
        h->frames(1);
        c.before(*h);
        h->advance(c.at - h->time());
        const size_t from = h->events().size();
        c.leave(*h);
        const size_t leaveAt = h->events().size();
        h->advance(0.1);
        c.after(*h);
        h->advance(5.0);

        // The answer's own sound, played in the tap before the back, is the tap's, not the leave's.
        std::vector<std::string> strays;
        bool moved = false, stored = false;
        std::vector<std::string> opened;
        for (size_t i = from; i < h->events().size(); ++i) {
            const auto& e = h->events()[i];
            if (e.ev == "audio-play" && i >= leaveAt && !allowed.count(e.str("path"))) strays.push_back(e.str("path"));
            if (e.ev == "scene") opened.push_back(e.str("name"));
            if (e.ev == "store") stored = true;
            moved = true;
        }
        ASSERT_TRUE(moved);
        EXPECT_EQ(opened, std::vector<std::string>{c.target});
        EXPECT_TRUE(strays.empty()) << testing::PrintToString(strays);
        if (c.game) {
            EXPECT_FALSE(stored) << "statistics stored for a game that was left";
        }
    }
}

}  // namespace
