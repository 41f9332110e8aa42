// The replay popup: the countdown in the question, the song again at zero or
// on the replay button, the menu with the tap sound, and the store page.
#include <string>
#include <vector>

#include "engine/label.h"
#include "song/Ulangi.h"
#include "song_fixture.h"

namespace {

using songtest::SongTest;

// Opens the popup on the song fixture and keeps it readable after its scene is gone. Time moves
// only through the harness, so the tests decide exactly how many ticks of the countdown have
// passed.
class UlangiTest : public SongTest {
protected:
    void open() {
        h->run(Ulangi::createScene());
        // The popup is the first child of its scene; the assertion also stops the test if that is
        // another class.
        popup = root<Ulangi>();
        ASSERT_NE(popup, nullptr);
        keep = popup->sharedFromThis();  // readable after it has left
        // Drops the events of opening the popup, so a later scene event is one that the popup
        // caused.
        h->clearEvents();
    }
    std::string question() const { return popup->countText()->getString(); }
    Ulangi* popup = nullptr;
    std::shared_ptr<engine::Node> keep;
};

TEST_F(UlangiTest, CountsDownNineToZeroAndRestartsTheSongOnTheTenthTick) {
    open();
    EXPECT_EQ(question(), "Ulangi Lagi? (10)");
    // Half a second in, so that each later look falls midway between two ticks, at 1.5 s, 2.5 s
    // and so on.
    h->advance(0.5);
    EXPECT_EQ(question(), "Ulangi Lagi? (10)");
    for (int shown = 9; shown >= 1; --shown) {
        h->advance(1.0);
        EXPECT_EQ(question(), "Ulangi Lagi? (" + std::to_string(shown) + ")");
        EXPECT_TRUE(h->events("scene").empty()) << shown;
    }
    h->advance(1.0);
    EXPECT_EQ(question(), "Ulangi Lagi? (0)");
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"Zarirur/fade/0.5"});
    EXPECT_EQ(plays("sound/touch.mp3"), 0);
    // Long enough for the 0.5 s fade to end and for a second replacement to show itself.
    h->advance(2.0);
    EXPECT_EQ(h->rootClass(), "Zarirur");
    EXPECT_EQ(sceneChanges().size(), 1u);
    EXPECT_EQ(plays("sound/zarirur.mp3"), 1);
}

TEST_F(UlangiTest, ALateTickTakesItsWholeTimeOffSoTheNumberCanSkip) {
    open();
    // Called directly with a late frame's time: 10 - 1.5 = 8.5 shows 8, and 8.5 - 8 = 0.5 shows 0
    // without leaving yet.
    popup->hitung(1.5f);
    EXPECT_EQ(question(), "Ulangi Lagi? (8)");
    EXPECT_FLOAT_EQ(popup->remaining(), 8.5f);
    popup->hitung(8.0f);
    EXPECT_EQ(question(), "Ulangi Lagi? (0)");
    EXPECT_TRUE(h->events("scene").empty());  // 0.5 s left
    popup->hitung(1.0f);
    EXPECT_EQ(question(), "Ulangi Lagi? (0)");  // -0.5 truncates toward zero
    h->frames(1);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"Zarirur/fade/0.5"});
}

TEST_F(UlangiTest, ReplayIsSilentWhileTheMenuButtonAndTheBackKeyPlayTheTapSound) {
    struct Case {
        const char* how;
        const char* to;
        // How often the tap sound is expected, for two taps or key presses in a row.
        int touches;
    };
    for (const Case c : {Case{"popup/b_replay.png", "Zarirur/fade/0.5", 0},
                         Case{"popup/b_menu.png", "MainMenu/fade/0.5", 1}, Case{"back", "MainMenu/fade/0.5", 1},
                         Case{"backspace", "MainMenu/fade/0.5", 1}}) {
        SCOPED_TRACE(c.how);
        // Each case leaves the popup, so the next one needs a fresh engine and cleared tap state.
        restart();
        open();
        h->advance(3.2);
        h->clearEvents();
        const std::string how = c.how;
        if (how.find(".png") != std::string::npos) {
            ASSERT_TRUE(h->tapImage(how));
            h->tapImage(how);  // a double tap leaves once
        } else {
            h->key(how);
            h->key(how);
        }
        EXPECT_EQ(plays("sound/touch.mp3"), c.touches);
        // Runs well past the point where the countdown would have reached zero, so one still going
        // would add a second scene change.
        h->advance(12.0);
        ASSERT_FALSE(sceneChanges().empty());
        EXPECT_EQ(sceneChanges()[0], c.to);
        EXPECT_EQ(sceneChanges().size(), 1u);
    }
}

TEST_F(UlangiTest, ThePromotionLeadsToTheParentalGateAndTheCountdownStops) {
    open();
    h->advance(2.2);
    h->clearEvents();
    ASSERT_TRUE(h->tapImage("popup/ads_lagu_anak.png"));
    // The second tap still finds the picture, yet only one scene change may result.
    ASSERT_TRUE(h->tapImage("popup/ads_lagu_anak.png"));
    EXPECT_TRUE(h->events("host").empty());  // the store opens only behind the gate (links_out_test)
    // With 2.2 s gone already, this passes the tenth tick; a countdown left running would bring in
    // Zarirur as well.
    h->advance(12.0);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"Verifikasi/fade/0.5"});
}

}  // namespace
