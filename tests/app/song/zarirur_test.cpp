// The song scene: the title card, the ten episode swaps against the table's
// start times, the song's end leading to the replay popup, the back key, and
// the wait while a platform brings the song's files in late.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "song/Scene1Zarirur.h"
#include "song/Scene2Zarirur.h"
#include "song/Scene3Zarirur.h"
#include "shell/MainMenu.h"
#include "song/Zarirur.h"
#include "song_fixture.h"

namespace {

using songtest::SongTest;

// Every test calls open() first. It sets song and start, and until() and shownEpisodes() depend on
// them. song is a plain pointer that owns nothing, so it is good only while the song scene lives.
class ZarirurTest : public SongTest {
protected:
    // The events are cleared last, so what the scene's own opening put in the log is not counted
    // by the tests. A failed ASSERT here leaves only open(), not the test that called it.
    void open() {
        h->run(Zarirur::createScene());
        // Zero for all the times in this file. Event times are absolute, so a test that compares
        // them subtracts start first.
        start = h->time();
        song = root<Zarirur>();
        ASSERT_NE(song, nullptr);
        h->clearEvents();
    }
    // Joins the class names of all children with commas, title card pieces included. It serves the
    // failure message of the frame-by-frame episode check.
    std::string shownEpisodes() const {
        std::string out;
        for (const auto& c : song->getChildren()) out += (out.empty() ? "" : ",") + c->className();
        return out;
    }
    // Looked up afresh on each call, and null when no sprite shows the image. The late-files test
    // relies on that null to prove the card has not been built yet.
    engine::Sprite* title() const {
        return dynamic_cast<engine::Sprite*>(h->findImage("lagu/zarirur/zarirur_judul.png"));
    }
    // Turns a moment of the scene into a step from now: with start at 2 and the clock at 3.5,
    // until(2.5) advances by 1.0. Moments must be asked for in rising order, since the clock only
    // runs forward.
    void until(double t) { h->advance(t - (h->time() - start)); }

    Zarirur* song = nullptr;
    double start = 0;
};

TEST_F(ZarirurTest, TitleRevealsLeftToRightThenTheCreditShowsAndBothAreGoneAtFiveAndAHalfSeconds) {
    open();
    engine::Sprite* t = title();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getTextureRect().size.width, 0.f);
    const float left = t->getBoundingBox().minX();
    EXPECT_NEAR(left, 640.f - 300.f, 1e-3f);  // centred on x = 640 once whole
    auto* credit = dynamic_cast<engine::Node*>(h->findImage("lagu/zarirur/zarirur_ciptaan.png"));
    struct Probe {
        double at;
        float titleWidth;
        int titleOpacity, creditOpacity;
    };
    // The reveal runs from 0.5 to 2.5 seconds at 300 pixels a second, so at 1.5 the width is 300
    // and at 2.5 the full 600. The list is in time order because until() cannot go back.
    for (const Probe p : {Probe{0.5, 0.f, 255, 0}, Probe{1.5, 300.f, 255, 0}, Probe{2.5, 600.f, 255, 0},
                          Probe{3.0, 600.f, 255, 255}, Probe{5.0, 600.f, 255, 255}, Probe{5.5, 600.f, 0, 0}}) {
        SCOPED_TRACE(p.at);
        until(p.at);
        EXPECT_NEAR(t->getTextureRect().size.width, p.titleWidth, 1.0f);
        // The left edge must hold still while the width grows. A sprite that stayed centred on x =
        // 640 would spread to both sides instead.
        EXPECT_NEAR(t->getBoundingBox().minX(), left, 1e-3f);
        EXPECT_EQ(t->getOpacity(), p.titleOpacity);
        if (credit) {
            EXPECT_EQ(credit->getOpacity(), p.creditOpacity);
        }
    }
}

TEST_F(ZarirurTest, TheSparkleTrailRidesTheRevealEdgeAndEmitsForTwoPointSixSeconds) {
    open();
    engine::ParticleSystem* trail = nullptr;
    // The trail is found by its type. If there were several particle systems, the last child would
    // win.
    for (const auto& c : song->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(c.get())) trail = p;
    ASSERT_NE(trail, nullptr);
    EXPECT_FLOAT_EQ(trail->getConfig().duration, 2.6f);
    EXPECT_FLOAT_EQ(trail->getConfig().emissionRate, 60.f);
    EXPECT_EQ(trail->getBlendMode(), engine::BlendMode::Premultiplied);
    const float x0 = trail->getPositionX();
    until(1.5);
    // The same 300 pixels the title has uncovered at 1.5 seconds, so trail and edge move together.
    // The check at 2.5 is far tighter because the move has ended and must rest on its exact goal.
    EXPECT_NEAR(trail->getPositionX(), x0 + 300.f, 1.0f);
    until(2.5);
    EXPECT_NEAR(trail->getPositionX(), x0 + 600.f, 1e-3f);
}

TEST_F(ZarirurTest, EpisodesSwapAtTheTableTimesWithExactlyOneShownAtEveryFrame) {
    // Each time is the sum of the waits up to it: 35.3, then 35.3 + 8.04 = 43.34, then 43.34 +
    // 12.81 = 56.15. A changed wait shifts every later row, so this table and the list of waits
    // below must be changed together.
    const std::vector<std::pair<double, std::string>> swaps = {
        {35.3, "Scene2Zarirur"},  {43.34, "Scene3Zarirur"},  {56.15, "Scene2Zarirur"}, {64.19, "Scene3Zarirur"},
        {77.0, "Scene1Zarirur"},  {112.48, "Scene2Zarirur"}, {120.52, "Scene3Zarirur"}, {133.33, "Scene2Zarirur"},
        {141.37, "Scene3Zarirur"}, {154.18, "Scene1Zarirur"}};
    open();
    ASSERT_EQ(song->episodeLayers().size(), 10u);
    EXPECT_EQ(Zarirur::timelineWaits(),
              (std::vector<float>{35.3f, 8.04f, 12.81f, 8.04f, 12.81f, 35.48f, 8.04f, 12.81f, 8.04f, 12.81f}));
    // Before the first swap: the intro and the title card's three pieces.
    EXPECT_EQ(song->getChildren().front()->className(), "Scene1Zarirur");
    EXPECT_EQ(song->getChildren().size(), 4u);
    until(34.0);
    // A swap is noticed by a change of this pointer, not of the class name. Only the address is
    // compared later.
    engine::Node* previous = song->getChildren().front().get();
    size_t next = 0;
    // Runs past the last swap at 154.18, so a surplus eleventh swap soon after it would be caught
    // by the bound check on next.
    while (h->time() - start < 160.0) {
        h->frames(1);
        const double now = h->time() - start;
        // The single-child rule is checked from the first swap on, because the intro shares the
        // scene with the title card's pieces.
        if (now < 35.3 - 1e-6) continue;
        ASSERT_EQ(song->getChildren().size(), 1u) << "at " << now << ": " << shownEpisodes();
        engine::Node* shown = song->getChildren().front().get();
        if (shown == previous) continue;
        ASSERT_LT(next, swaps.size());
        SCOPED_TRACE(swaps[next].second + " at " + std::to_string(swaps[next].first));
        // A swap can only happen on a frame, so it may miss its table time by up to one frame. The
        // small extra absorbs rounding in the summed clock.
        EXPECT_NEAR(now, swaps[next].first, test::Harness::kFrame + 1e-6);
        EXPECT_EQ(shown->className(), swaps[next].second);
        EXPECT_EQ(shown, song->episodeLayers()[next].get());  // a fresh instance each, none reused
        previous = shown;
        ++next;
    }
    EXPECT_EQ(next, swaps.size());
}

TEST_F(ZarirurTest, TheSongsNaturalEndOpensThePopupAtThatMomentWhateverIsShowing) {
    // At 100 seconds swaps are still to come, the next at 112.48. At 165 the last one, at 154.18,
    // is already over. The end must open the popup both in mid-timeline and after it.
    for (const double length : {100.0, 165.0}) {
        SCOPED_TRACE(length);
        restart();
        // The length is set before open(), because the song runs from the moment the scene does.
        songLength(length);
        open();
        until(length - 0.1);
        EXPECT_TRUE(sceneChanges().empty());
        until(length + 0.1);
        const auto changes = h->events("scene");
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(sceneChanges()[0], "Ulangi/fade/0.5");
        EXPECT_NEAR(changes[0].t - start, length, test::Harness::kFrame + 1e-6);
        // Checked before the clock moves on, while the song scene is still there to ask. The 0.5
        // second fade is over after the next step.
        EXPECT_EQ(song->getNumberOfRunningActions(), 0u);  // the rest of the timeline never runs
        h->advance(1.0);
        EXPECT_EQ(h->rootClass(), "Ulangi");
    }
}

TEST_F(ZarirurTest, TheBackKeyStopsTheSongAndLeavesForTheMenuWithThePopupNeverOpening) {
    struct Case {
        double at;
        engine::KeyCode key;
    };
    // One press falls during the title card, the other after the first swap at 35.3. Both come
    // before the song's end at 60.
    for (const Case c : {Case{1.0, engine::KeyCode::Back}, Case{40.0, engine::KeyCode::Backspace}}) {
        SCOPED_TRACE(c.at);
        restart();
        songLength(60.0);
        open();
        until(c.at);
        h->clearEvents();
        h->key(c.key);
        h->key(c.key);  // a second press changes nothing
        EXPECT_EQ(h->events("audio-stop").size(), 1u);  // the song
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        // Goes well past the 60 seconds the song would have lasted, to 71 or 110, so a popup still
        // tied to its end would show up as a second scene change.
        h->advance(70.0);
        EXPECT_EQ(sceneChanges(), std::vector<std::string>{"MainMenu/fade/0.5"});
        EXPECT_EQ(h->rootClass(), "MainMenu");
    }
}

TEST_F(ZarirurTest, OtherKeysDoNothing) {
    open();
    h->clearEvents();
    for (const char* key : {"space", "enter", "a", "left"}) h->key(key);
    h->advance(0.5);
    EXPECT_TRUE(h->events("scene").empty());
    EXPECT_TRUE(h->events("audio-stop").empty());
}

TEST_F(ZarirurTest, ASongThatCannotStartLetsTheTimelinePlayThroughAndTheBackKeyStillLeaves) {
    put("sound/zarirur.mp3", "not a sound");
    restart();
    // Any length set by hand is dropped, so that the unreadable bytes decide whether the sound
    // starts.
    audio_->clearDurationOverrides();
    open();
    EXPECT_EQ(plays("sound/zarirur.mp3"), 0);
    // With no sound there is no end to open the popup. The swaps run out at 154.18 and the last
    // episode stays up.
    until(200.0);
    EXPECT_TRUE(h->events("scene").empty());
    ASSERT_EQ(song->getChildren().size(), 1u);
    EXPECT_EQ(song->getChildren().front()->className(), "Scene1Zarirur");
    h->key(engine::KeyCode::Back);
    h->advance(1.0);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"MainMenu/fade/0.5"});
}

TEST_F(ZarirurTest, TheMainMenusSongButtonSilencesTheMenuAndOpensTheSongThroughTiles) {
    h->run(MainMenu::createScene());
    h->advance(3.0);  // the theme and the greeting voice are playing
    // Without this the later check that the music is silent would prove nothing.
    ASSERT_TRUE(MyAudioManager::getInstance()->isBgmPlaying());
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_lagu", 2));
    h->frames(1);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"Zarirur/fade-tiles-tr/1.3"});
    EXPECT_FALSE(MyAudioManager::getInstance()->isBgmPlaying());
    // The tap is heard: its sound plays to its end instead of being stopped in its own frame.
    const auto taps = h->events("audio-play");
    // touch points into taps, so taps has to stay alive until the last use below. Stops and ends
    // are matched by sound id, since a path could be played more than once.
    const auto touch = std::find_if(taps.begin(), taps.end(),
                                    [](const auto& e) { return e.str("path") == "sound/touch.mp3"; });
    ASSERT_NE(touch, taps.end());
    for (const auto& stop : h->events("audio-stop")) EXPECT_NE(stop.num("id"), touch->num("id"));
    h->advance(2.0);
    bool ended = false;
    for (const auto& end : h->events("audio-end")) ended = ended || end.num("id") == touch->num("id");
    EXPECT_TRUE(ended);
    EXPECT_EQ(h->rootClass(), "Zarirur");
    EXPECT_EQ(plays("sound/zarirur.mp3"), 1);
}

// Where the song's files come late (the browser): a wait card and no song
// until they are in, then the song from its start; a failed fetch says so and
// is asked for again; back during the wait leaves and nothing starts later.
TEST_F(ZarirurTest, TheSongWaitsForItsLateFilesWithACardThenBeginsFromItsStart) {
    // Set before open(), so the scene already finds its files on the way when it first asks.
    packs_->state = engine::ResourcePacks::State::Loading;
    open();
    ASSERT_NE(h->findName("song_wait"), nullptr);
    EXPECT_NE(h->findText("Sebentar ya, lagunya disiapkan..."), nullptr);
    EXPECT_NE(h->findName("b_back"), nullptr);
    h->advance(2.0);
    EXPECT_EQ(plays("sound/zarirur.mp3"), 0);
    EXPECT_EQ(title(), nullptr);
    EXPECT_EQ(packs_->asked.front(), Zarirur::kSongPack);

    packs_->state = engine::ResourcePacks::State::Failed;
    h->frames(1);
    EXPECT_NE(h->findText("Lagunya belum sampai. Kita coba lagi ya..."), nullptr);
    // Counted after the frame that saw the failure. The count must still stand 2.5 seconds later
    // and have grown a second after that, which puts the new request about three seconds after the
    // failure.
    const size_t asked = packs_->asked.size();
    packs_->state = engine::ResourcePacks::State::Loading;
    h->advance(2.5);
    EXPECT_EQ(packs_->asked.size(), asked) << "a failed fetch is not asked for again at once";
    h->advance(1.0);
    EXPECT_GT(packs_->asked.size(), asked);
    EXPECT_NE(h->findText("Sebentar ya, lagunya disiapkan..."), nullptr);

    packs_->state = engine::ResourcePacks::State::Ready;
    h->frames(1);
    EXPECT_EQ(h->findName("song_wait"), nullptr);
    EXPECT_EQ(plays("sound/zarirur.mp3"), 1);
    ASSERT_NE(title(), nullptr);
    EXPECT_FLOAT_EQ(title()->getTextureRect().size.width, 0.f) << "the title card starts from its beginning";
}

TEST_F(ZarirurTest, TheBackKeyOrButtonDuringTheWaitLeavesForTheMenuAndTheSongNeverStarts) {
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "back button" : "back key");
        restart();
        packs_->state = engine::ResourcePacks::State::Loading;
        open();
        h->advance(0.5);
        if (button) {
            ASSERT_TRUE(h->tapName("b_back"));
        } else {
            h->key(engine::KeyCode::Back);
        }
        // The files arrive just after the leave has begun, while the old scene may still be fading
        // out. That is the moment a forgotten wait would start the song.
        packs_->state = engine::ResourcePacks::State::Ready;
        h->advance(2.0);
        EXPECT_EQ(sceneChanges(), std::vector<std::string>{"MainMenu/fade/0.5"});
        EXPECT_EQ(h->rootClass(), "MainMenu");
        EXPECT_EQ(plays("sound/zarirur.mp3"), 0);
    }
}

}  // namespace
