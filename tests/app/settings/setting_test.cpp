// The settings: the music toggle with its cool-down, the links out, the
// buttons dropping in (and working while they fall), and the three ways on.
#include <filesystem>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/button.h"
#include "settings/Setting.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"

namespace {

using gametest::GameTest;

constexpr const char* kOn = "menu/setting/b_music-on.png";
constexpr const char* kOff = "menu/setting/b_music-off.png";

class SettingTest : public GameTest {
protected:
    // Sets the pointer the other helpers work through. It belongs to the scene just opened, so
    // open() has to be called again after each restart() or new harness.
    void open() {
        h->run(Setting::createScene());
        setting = root<Setting>();
        ASSERT_NE(setting, nullptr);
    }
    engine::Button* music() const {
        return dynamic_cast<engine::Button*>(setting->getChildByName("b_music"));
    }
    engine::Node* title() const {
        for (const auto& c : setting->getChildren())
            if (c->picturePath() == "menu/judul.png") return c.get();
        return nullptr;
    }
    // Collects every value written under the key in the order of writing, so the size shows how
    // often it was stored. std::get throws if a value under this key was stored as anything but a
    // bool.
    std::vector<std::string> stores(const std::string& key) const {
        std::vector<std::string> out;
        for (const auto& e : h->events("store"))
            if (e.str("key") == key) out.push_back(std::get<bool>(*e.field("value")) ? "true" : "false");
        return out;
    }
    Setting* setting = nullptr;
};

TEST_F(SettingTest, MusicOffStopsTheThemeAtOnceAndOnStartsItFromTheBeginningEachAfterACoolDown) {
    // Comes before open(), so that the scene is built with the music on and its button starts with
    // the "on" picture.
    musicPlaying(true);
    open();
    ASSERT_EQ(music()->picturePath(), kOn);
    h->advance(2.5);
    h->clearEvents();

    ASSERT_TRUE(h->tapName("b_music"));
    // No frame has passed since the tap, so the theme must stop, the setting be stored and the
    // picture change within the tap itself.
    EXPECT_FALSE(MyAudioManager::getInstance()->isBgmPlaying());
    EXPECT_EQ(stores("bgmusic_play"), std::vector<std::string>{"false"});
    EXPECT_EQ(music()->picturePath(), kOff);
    EXPECT_FALSE(music()->isEnabled());
    EXPECT_FALSE(setting->isMusicReady());

    h->advance(1.4);
    // Calls the handler directly, since a tap on the disabled button would prove nothing about the
    // scene's own guard. The single stored value shows that the call was ignored.
    setting->musicCallBack();  // still cooling down, even past the disabled button
    EXPECT_EQ(stores("bgmusic_play").size(), 1u);
    // 1.4 s was still too early and 1.55 s must be enough, so the cool-down ends between the two.
    h->advance(0.15);
    EXPECT_TRUE(music()->isEnabled());
    EXPECT_TRUE(setting->isMusicReady());

    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_music"));
    EXPECT_EQ(stores("bgmusic_play"), std::vector<std::string>{"true"});
    EXPECT_EQ(plays("sound/theme.mp3"), 1);  // a new start, so from the beginning
    EXPECT_TRUE(MyAudioManager::getInstance()->isBgmPlaying());
    EXPECT_EQ(music()->picturePath(), kOn);
    EXPECT_EQ(plays("sound/touch.mp3"), 1);
}

TEST_F(SettingTest, AfterMusicOffTheNextRunsMainMenuStaysSilent) {
    // The process id keeps test runs side by side from sharing the directory, and removing it
    // first clears what an earlier run with the same id left behind.
    const std::string kept = ::testing::TempDir() + "setting_music_off-" + std::to_string(::getpid());
    std::filesystem::remove_all(kept);
    std::filesystem::create_directories(kept);
    test::HarnessConfig config;
    // Both harnesses below get this directory, which is how the second one finds the setting the
    // first one stored.
    config.settingsDir = kept;
    h.reset();
    h = std::make_unique<test::Harness>(config);
    h->run(MainMenu::createScene());  // the first run switches music on
    h->frames(1);
    ASSERT_EQ(plays("sound/theme.mp3"), 1);
    h->director().replaceScene(Setting::createScene());
    h->advance(2.5);
    ASSERT_TRUE(h->tapName("b_music"));
    h->frames(2);

    h.reset();
    // The audio manager is one shared object that outlives the harness. Without this reset the
    // second start would inherit its state, and silence would not prove that the setting was read.
    MyAudioManager::resetForTesting();
    h = std::make_unique<test::Harness>(config);
    h->run(MainMenu::createScene());
    h->advance(3.0);
    EXPECT_EQ(plays("sound/theme.mp3"), 0);
    EXPECT_FALSE(MyAudioManager::getInstance()->isBgmPlaying());
    // The harness is closed before its settings directory is deleted, so nothing still in use is
    // pulled from under it.
    h.reset();
    std::filesystem::remove_all(kept);
}

// The settings screen does not turn music on by itself; on a first run it is the main menu that
// does.
TEST_F(SettingTest, WithNothingStoredMusicShowsOff) {
    open();
    EXPECT_EQ(music()->picturePath(), kOff);
}

TEST_F(SettingTest, TheLinkButtonsWorkWhileTheyAreStillDroppingAndTheSceneStays) {
    struct Case {
        const char* button;
        const char* method;  // host method, or "" for a link
    };
    for (const Case c : {Case{"b_rate", "ShowRateReview"}, Case{"b_add", "openPublisherPage"},
                         Case{"b_mail", "showMail"}, Case{"b_fb", ""}}) {
        SCOPED_TRACE(c.button);
        restart();
        open();
        h->advance(0.9);  // the report button has passed the row on its way down
        auto* button = h->findName(c.button);
        ASSERT_NE(button, nullptr);
        // Remembered so that the lower position found two seconds after the tap can prove the
        // button was still moving when it was hit.
        const float dropped = button->getPositionY();
        h->clearEvents();
        ASSERT_TRUE(h->tapNode(button));
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        if (*c.method) {
            ASSERT_EQ(h->events("host").size(), 1u);
            EXPECT_EQ(h->events("host")[0].str("method"), c.method);
        } else {
            // A link goes through the link opener and not through a host method, so it is recorded
            // as another kind of event.
            ASSERT_EQ(h->events("link").size(), 1u);
            EXPECT_EQ(h->events("link")[0].str("url"), AppConfig::current().socialAppLink);
        }
        h->advance(2.0);
        EXPECT_LT(button->getPositionY(), dropped) << "still falling when tapped";
        EXPECT_TRUE(scenes().empty());
    }
}

// A desktop opener: web and mail addresses only.
class WebOnlyLinks : public engine::LinkOpener {
public:
    bool open(const std::string& url) override { return url.rfind("https://", 0) == 0; }
};

TEST_F(SettingTest, WhereTheSocialAppsSchemeCannotOpenTheSamePageOpensOnTheWeb) {
    test::HarnessConfig config;
    config.backends = [](engine::EngineConfig& e) { e.links = std::make_unique<WebOnlyLinks>(); };
    h.reset();
    h = std::make_unique<test::Harness>(config);
    open();
    h->advance(2.5);
    ASSERT_TRUE(h->tapName("b_fb"));
    const auto links = h->events("link");
    // The refused attempt is recorded too, so two links are expected in this order: first the
    // app's scheme, then the web page.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].str("url"), AppConfig::current().socialAppLink);
    EXPECT_EQ(links[1].str("url"), AppConfig::current().socialPage);
}

TEST_F(SettingTest, ButtonsDropToTheirPlacesWithTheTitle) {
    open();
    const engine::Size vs = h->director().getVisibleSize();
    ASSERT_NE(title(), nullptr);
    // The title starts above the top edge, so reaching its place below really takes a drop.
    EXPECT_GT(title()->getPositionY(), vs.height);
    h->advance(2.1);
    struct Place {
        const char* name;
        float x, y;
    };
    for (const Place p : {Place{"b_music", 293, 362}, Place{"b_rate", 433, 362}, Place{"b_add", 567, 362},
                          Place{"b_mail", 700, 362}, Place{"b_fb", 837, 362}, Place{"b_credit", 974, 362},
                          Place{"b_laporan", 640, 213}}) {
        auto* n = h->findName(p.name);
        ASSERT_NE(n, nullptr) << p.name;
        EXPECT_NEAR(n->getPositionX(), p.x, 0.01) << p.name;
        EXPECT_NEAR(n->getPositionY(), p.y, 0.01) << p.name;
    }
    EXPECT_NEAR(title()->getPositionY(), 590.f, 0.01);
}

TEST_F(SettingTest, EachRoundButtonSaysWhatItDoesUnderItWithoutTouchingItsNeighbours) {
    open();
    h->advance(2.1);
    std::vector<engine::Rect> boxes;
    for (const char* name : {"b_music", "b_rate", "b_add", "b_mail", "b_fb", "b_credit"}) {
        SCOPED_TRACE(name);
        auto* button = h->findName(name);
        ASSERT_NE(button, nullptr);
        auto* label = dynamic_cast<engine::Label*>(h->findName(std::string(name) + "_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getParent(), button);  // it drops with its button
        EXPECT_FALSE(label->getString().empty());
        const engine::Rect b = button->getWorldBoundingBox(), l = label->getWorldBoundingBox();
        // The label's top may reach at most 4 units into the button's box; the rest of it has to
        // hang below.
        EXPECT_LE(l.maxY(), b.origin.y + 4.f);
        EXPECT_NEAR(l.origin.x + l.size.width * 0.5f, b.origin.x + b.size.width * 0.5f, 1.f);
        // The first label has no neighbour yet. The names are listed from left to right, so
        // comparing each label with the one just before it covers every adjacent pair.
        if (!boxes.empty()) {
            EXPECT_LT(boxes.back().maxX(), l.origin.x) << "touches the label before it";
        }
        boxes.push_back(l);
    }
}

TEST_F(SettingTest, CreditsAfterAPressAndHalfASecondThroughAFadeReportAndBackAtOnce) {
    struct Case {
        const char* button;  // "" = the back key
        double wait;
        const char* opens;
    };
    for (const Case c : {Case{"b_credit", 0.5, "Info/fade/1.0"}, Case{"b_laporan", 0.0, "Laporan/none/0.0"},
                         Case{"b_back", 0.0, "MainMenu/none/0.0"}, Case{"", 0.0, "MainMenu/none/0.0"}}) {
        SCOPED_TRACE(*c.button ? c.button : "back key");
        restart();
        open();
        h->advance(2.5);
        h->clearEvents();
        if (*c.button)
            ASSERT_TRUE(h->tapName(c.button));
        else
            h->key(engine::KeyCode::Back);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        // Only the credits wait. Nothing may have opened after 0.45 s, and the scene must be there
        // at 0.55 s; the other ways are checked 0.1 s after the press.
        if (c.wait > 0) {
            h->advance(c.wait - 0.05);
            EXPECT_TRUE(scenes().empty());
        }
        h->advance(0.1);
        EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
    }
}

TEST_F(SettingTest, ReportAndCreditsTappedTogetherLeaveOnce) {
    open();
    h->advance(2.5);
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_credit"));
    ASSERT_TRUE(h->tapName("b_laporan"));
    h->advance(2.0);
    // The credits were tapped first but open only after half a second, while the report opens at
    // once and wins. The two seconds run well past that delay, so a credits scene still pending
    // would show up in this list.
    EXPECT_EQ(scenes(), std::vector<std::string>{"Laporan/none/0.0"});
    EXPECT_EQ(h->rootClass(), "Laporan");
}

}  // namespace
