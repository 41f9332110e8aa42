// The main menu: first-run music, the greeting voices, the gift dropdown and
// its stored state, the exit box on the back key, and the tap gate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/button.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"
#include "support/harness.h"

namespace {

// Drives the real main menu scene in a test harness and judges it by its nodes, the stored
// settings and the events the harness records. The fixture builds a harness, open() runs the scene
// and finds the menu in it, and a test then taps, presses keys and advances time by hand. Recorded
// events pile up until clearEvents() or a new harness, so a count covers all that happened since
// then. Settings that should shape the menu must be stored before open().
constexpr const char* kGift = "menu/gift/b_gift.png";
constexpr const char* kArrow = "menu/gift/b_dropdown.png";

// Counts exact path matches among the recorded plays, so a sound asked for twice counts twice.
int playsOf(const test::Harness& h, const std::string& path) {
    int n = 0;
    for (const auto& e : h.events("audio-play")) n += e.str("path") == path ? 1 : 0;
    return n;
}

// Adds up both files because the menu may pick either one; a test can then expect one greeting
// without knowing which.
int greetings(const test::Harness& h) {
    return playsOf(h, "sound/subjudul1.mp3") + playsOf(h, "sound/subjudul2.mp3");
}

class MainMenuTest : public ::testing::Test {
protected:
    // The audio manager is reached through a static instance that outlives a harness, so it is
    // reset first, or the state of the previous test would carry over.
    void SetUp() override {
        MyAudioManager::resetForTesting();
        h = std::make_unique<test::Harness>(config);
    }
    // The harness goes first, so nothing still uses the settings folder when it is deleted. The
    // folder name is empty unless restart() has set it.
    void TearDown() override {
        h.reset();
        if (!config.settingsDir.empty()) std::filesystem::remove_all(config.settingsDir);
    }
    // Runs a new menu scene for one frame and takes the scene's first child as the menu. The
    // ASSERT leaves only this helper, not the test that called it, so a test goes on with a null
    // menu if the cast fails.
    void open() {
        h->run(MainMenu::createScene());
        h->frames(1);
        menu = dynamic_cast<MainMenu*>(h->scene()->getChildren().at(0).get());
        ASSERT_NE(menu, nullptr);
    }
    // Restarts the app with the same stored settings (a folder this test owns,
    // since a harness removes the temporary one it made).
    void restart() {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        const std::string kept = ::testing::TempDir() + "main_menu_restart-" + std::to_string(::getpid());
        std::filesystem::remove_all(kept);
        std::filesystem::create_directories(kept);
        // The copy has to come before h.reset(), which takes the harness's own temporary folder
        // and its settings file away.
        std::filesystem::copy_file(h->settingsFile(), kept + "/settings.plist");
        // Gives the next harness the stored settings, and tells TearDown which folder to delete.
        config.settingsDir = kept;
        h.reset();
        MyAudioManager::resetForTesting();
        h = std::make_unique<test::Harness>(config);
        open();
    }
    // The loop returns in its first round, so this is the dimming layer's first child, or null
    // when it has none. The layer itself must exist.
    engine::Node* boxSprite() const {
        for (const auto& c : dimmingLayer()->getChildren()) return c.get();
        return nullptr;
    }
    // Finds the layer by its kind among the menu's direct children; the first match wins, and null
    // means there is none.
    engine::Node* dimmingLayer() const {
        for (const auto& c : menu->getChildren())
            if (std::string(c->kind()) == "LayerColor") return c.get();
        return nullptr;
    }
    // Takes the first item of the first Menu among the direct children, so it depends on the order
    // in which the menu adds them.
    engine::MenuItem* settingsItem() const {
        for (const auto& c : menu->getChildren())
            if (std::string(c->kind()) == "Menu")
                return dynamic_cast<engine::MenuItem*>(c->getChildren().at(0).get());
        return nullptr;
    }

    test::HarnessConfig config;
    std::unique_ptr<test::Harness> h;
    // Not owned: it points into the running scene, so it is stale once the harness is replaced or
    // another scene runs, until open() sets it again.
    MainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, FirstRunStoresTheFlagsAndStartsTheThemeAtThreeTenths) {
    open();
    auto& store = h->engine().settings();
    EXPECT_TRUE(store.getBoolForKey("awal"));
    EXPECT_TRUE(store.getBoolForKey("bgmusic_play"));
    EXPECT_EQ(playsOf(*h, "sound/judul.mp3"), 1);
    ASSERT_EQ(playsOf(*h, "sound/theme.mp3"), 1);
    EXPECT_TRUE(MyAudioManager::getInstance()->isBgmPlaying());
    // The volume may be set more than once during the start; the last event is the level that
    // stays in force.
    const auto volumes = h->events("audio-volume");
    ASSERT_FALSE(volumes.empty());
    EXPECT_NEAR(volumes.back().num("volume"), 0.3, 1e-6);
}

TEST_F(MainMenuTest, WithMusicSwitchedOffNothingStartsAndAReturnDoesNotRestartIt) {
    // With "awal" already stored this is no first run, which would switch "bgmusic_play" on.
    h->engine().settings().setBoolForKey("awal", true);
    h->engine().settings().setBoolForKey("bgmusic_play", false);
    open();
    EXPECT_EQ(playsOf(*h, "sound/theme.mp3"), 0);

    // The setting is on again and the theme already plays, so a count that stays at 1 shows that a
    // new menu leaves running music alone.
    h->engine().settings().setBoolForKey("bgmusic_play", true);
    MyAudioManager::getInstance()->playBgm("sound/theme.mp3");
    h->run(MainMenu::createScene());
    h->frames(2);
    EXPECT_EQ(playsOf(*h, "sound/theme.mp3"), 1);  // still the one started above
}

TEST_F(MainMenuTest, OneOfTheTwoGreetingsFollowsAfterTwoAndAHalfSeconds) {
    open();
    // The two checks, at 2.4 and 2.6 seconds, close in on the 2.5 second delay from both sides.
    h->advance(2.4);
    EXPECT_EQ(greetings(*h), 0);
    h->advance(0.2);
    EXPECT_EQ(greetings(*h), 1);
}

TEST_F(MainMenuTest, AGiftTapCancelsTheGreetingAndASecondTapWithinTheGateIsIgnored) {
    open();
    h->advance(1.0);
    ASSERT_TRUE(h->tapImage(kGift));
    EXPECT_TRUE(menu->isGiftOpen());
    h->advance(0.3);
    ASSERT_TRUE(h->tapImage(kGift));  // within 0.7 s: ignored
    EXPECT_TRUE(menu->isGiftOpen());
    EXPECT_EQ(playsOf(*h, "sound/touch.mp3"), 1);
    // By now 4.3 seconds have passed since the menu opened, well beyond the 2.5 at which a
    // greeting would have come.
    h->advance(3.0);
    EXPECT_EQ(greetings(*h), 0);
    ASSERT_TRUE(h->tapImage(kGift));  // the gate is open again
    EXPECT_FALSE(menu->isGiftOpen());
    // The default of true makes a missing key fail here, so the closed state must really have been
    // stored.
    EXPECT_FALSE(h->engine().settings().getBoolForKey("is_show_gift", true));
}

TEST_F(MainMenuTest, AnOpenDropdownSurvivesARestartWithTheArrowBelowThePanel) {
    open();
    ASSERT_TRUE(h->tapImage(kGift));
    h->advance(1.0);
    ASSERT_TRUE(h->engine().settings().getBoolForKey("is_show_gift"));
    restart();
    EXPECT_TRUE(menu->isGiftOpen());
    auto* panel = h->findImage("menu/gift/dropdown.png");
    auto* arrow = dynamic_cast<engine::Button*>(h->findImage(kArrow));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(arrow, nullptr);
    // Full height without any time advanced: a dropdown restored from the settings is open at
    // once.
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.f);
    EXPECT_TRUE(arrow->isFlippedY());
    // The tolerance is the 10 units of bobbing plus 0.5 for rounding, so the check holds at
    // whatever point of the movement the arrow is.
    EXPECT_NEAR(arrow->getPositionY(), panel->getPositionY() - 320.f - 45.f, 10.5f);  // it bobs by up to 10
    EXPECT_LT(arrow->getWorldBoundingBox().maxY(), panel->getWorldBoundingBox().minY() + 0.5f);
}

TEST_F(MainMenuTest, TheBackKeyShowsTheExitBoxSilentlyAndHidesItWithTheTapSound) {
    open();
    // Lets the greeting at 2.5 seconds pass first; otherwise it would play during the wait below
    // and spoil the comparison with the count taken here.
    h->advance(3.0);
    const int before = static_cast<int>(h->events("audio-play").size());
    h->key(engine::KeyCode::Back);
    h->advance(1.2);
    EXPECT_TRUE(menu->isExitBoxShown());
    EXPECT_TRUE(dimmingLayer()->isVisible());
    EXPECT_EQ(static_cast<int>(h->events("audio-play").size()), before);
    EXPECT_NEAR(boxSprite()->getPositionY(), h->director().getVisibleSize().height * 0.5f, 0.5f);
    EXPECT_FALSE(settingsItem()->isEnabled());

    h->key(engine::KeyCode::Back);
    // Checked before time moves on: the sound comes with the key press, not at the end of the
    // hide.
    EXPECT_EQ(playsOf(*h, "sound/touch.mp3"), 1);
    h->advance(1.2);
    EXPECT_FALSE(menu->isExitBoxShown());
    EXPECT_FALSE(dimmingLayer()->isVisible());
    EXPECT_TRUE(settingsItem()->isEnabled());
}

TEST_F(MainMenuTest, WhileTheExitBoxShowsTheMainButtonsAndDropdownEntriesDoNothing) {
    // Stored before open(), so the menu starts with the dropdown already open.
    h->engine().settings().setBoolForKey("is_show_gift", true);
    open();
    h->key(engine::KeyCode::Back);
    h->advance(1.2);
    h->clearEvents();
    // The box covers the middle of the screen; a main button's tap comes through its handler.
    for (const char* name : {"b_study", "b_lagu", "b_play"}) menu->btnCallBack(h->findName(name));
    // Called directly, so the refusal must come from the handlers themselves and not from the box
    // covering the buttons.
    menu->storeCallbac();
    menu->moregameCallback();
    EXPECT_TRUE(h->events("audio-play").empty());
    EXPECT_TRUE(_Helper::ISSEKALI);
    EXPECT_TRUE(h->events("scene").empty());
}

TEST_F(MainMenuTest, LaterEndsTheAppAndReviewGoesThroughTheParentalGate) {
    open();
    h->key(engine::KeyCode::Back);
    h->advance(1.2);
    ASSERT_TRUE(h->tapImage("menu/b_review.png"));
    // The rating, and the end of the app, come only behind the gate (links_out_test).
    EXPECT_EQ(h->events("host").size(), 1u);  // the screen name
    EXPECT_TRUE(h->events("exit").empty());
    h->advance(0.6);
    EXPECT_EQ(h->rootClass(), "Verifikasi");

    // The first half ended on another screen, so the second button needs a fresh menu.
    restart();
    h->key(engine::KeyCode::Back);
    h->advance(1.2);
    // The screen name sent at the start is a host event too; clearing it lets the last check see
    // only what the tap caused.
    h->clearEvents();
    ASSERT_TRUE(h->tapImage("menu/b_nanti.png"));
    EXPECT_EQ(h->events("exit").size(), 1u);
    EXPECT_TRUE(h->events("host").empty());
}

// A gift tap stops the menu layer's actions; a hide of the exit box that has
// begun must still end with the menu usable.
TEST_F(MainMenuTest, AGiftTapDuringTheExitBoxHideLetsTheHideComplete) {
    for (const bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose ? "close button" : "back key");
        // Called by hand to give the second round a new harness, so nothing from the first way of
        // closing is left.
        SetUp();
        open();
        h->key(engine::KeyCode::Back);
        h->advance(1.2);
        if (viaClose) {
            ASSERT_TRUE(h->tapImage("menu/b_exit.png"));
        } else {
            h->key(engine::KeyCode::Back);
        }
        // The hide is still under way after 0.3 seconds, so the gift tap falls in the middle of
        // it.
        h->advance(0.3);
        ASSERT_TRUE(h->tapImage(kGift));
        h->advance(1.2);
        EXPECT_FALSE(dimmingLayer()->isVisible());
        EXPECT_TRUE(settingsItem()->isEnabled());
        EXPECT_FALSE(menu->isExitBoxShown());
        h->advance(0.5);  // the gift gate opens again
        h->clearEvents();
        // This handler does nothing while the exit box shows, so its tap sound proves that the
        // menu accepts input again.
        menu->btnCallBack(h->findName("b_play"));
        EXPECT_EQ(playsOf(*h, "sound/touch.mp3"), 1);
    }
}

TEST_F(MainMenuTest, EveryPartOfAMainButtonTriggersItAndADoubleTapCountsOnce) {
    const std::pair<const char*, const char*> buttons[] = {
        {"b_study", "Belajar"}, {"b_lagu", "Zarirur"}, {"b_play", "StagePlayScene"}};
    for (const auto& [name, screen] : buttons) {
        // Three buttons with three parts each make nine rounds, each on a newly opened menu.
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(std::string(name) + " part " + std::to_string(part));
            open();
            h->frames(1);
            // The parts of a button share one name; the second argument picks among them, counted
            // from 0, with later ones drawn on top.
            engine::Node* parts[3] = {h->findName(name, 0), h->findName(name, 1), h->findName(name, 2)};
            ASSERT_NE(parts[part], nullptr);
            h->clearEvents();
            // Hide the parts drawn above this one so that the tap reaches it.
            for (int above = part + 1; above < 3; ++above) parts[above]->setVisible(false);
            EXPECT_TRUE(h->tapNode(parts[part]));
            // No time passes between the two taps, so the second must be refused for the sound and
            // scene counts below to stay at 1.
            EXPECT_TRUE(h->tapNode(parts[part]));
            h->frames(2);
            EXPECT_EQ(playsOf(*h, "sound/touch.mp3"), 1);
            const auto scenes = h->events("scene");
            ASSERT_EQ(scenes.size(), 1u);
            EXPECT_EQ(scenes[0].str("name"), screen);
            if (std::string(name) == "b_play") {
                EXPECT_EQ(scenes[0].str("transition"), "fade");
                EXPECT_DOUBLE_EQ(scenes[0].num("duration"), 1.0);
            }
        }
    }
}

}  // namespace

// Without a sound device the run goes on silent and the menu says so once:
// a tap anywhere takes the notice away and still reaches what it was aimed at.
TEST_F(MainMenuTest, WithoutASoundDeviceTheMenuShowsTheNoticeOnceAndATapStillWorks) {
    open();
    EXPECT_EQ(h->findName("sound_notice"), nullptr);  // sound works: no notice

    h.reset();
    MyAudioManager::resetForTesting();
    // A copy, so the fixture's own config keeps its working sound.
    test::HarnessConfig silent = config;
    silent.backends = [](engine::EngineConfig& c) { c.soundUnavailable = true; };
    h = std::make_unique<test::Harness>(silent);
    open();
    ASSERT_NE(h->findName("sound_notice"), nullptr);
    EXPECT_NE(h->findText("Suara tidak tersedia"), nullptr);
    h->advance(1.0);
    // One tap does both jobs: the gift opens at once, and the notice is gone when looked for half
    // a second later.
    ASSERT_TRUE(h->tapImage(kGift));
    EXPECT_TRUE(menu->isGiftOpen());
    h->advance(0.5);
    EXPECT_EQ(h->findName("sound_notice"), nullptr);

    // Back on the menu later in the same run: not again.
    h->run(MainMenu::createScene());
    h->frames(1);
    EXPECT_EQ(h->findName("sound_notice"), nullptr);
}

TEST_F(MainMenuTest, WithoutASoundDeviceTheNoticeGoesByItselfAfterAFewSeconds) {
    h.reset();
    MyAudioManager::resetForTesting();
    test::HarnessConfig silent = config;
    silent.backends = [](engine::EngineConfig& c) { c.soundUnavailable = true; };
    h = std::make_unique<test::Harness>(silent);
    open();
    h->advance(3.0);
    // Still there after 3 seconds and gone after 5, so the exact time it stays is left open
    // between the two.
    ASSERT_NE(h->findName("sound_notice"), nullptr);
    h->advance(2.0);
    EXPECT_EQ(h->findName("sound_notice"), nullptr);
}
