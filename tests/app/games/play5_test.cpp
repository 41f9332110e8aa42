// Fish pond: bubbles of the level's letters, dragging them into the aquarium
// or letting them go, scoring and the fish's face, the new letter after five
// right bubbles, the clock and the stars, and a way back taken only once.
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "game_test_support.h"
#include "games/Play5.h"
#include "games/Result.h"

namespace {

using gametest::GameTest;
using gametest::labelIn;

// The bubbles move by themselves, so the helpers look for one in a usable place and drag it from
// where it is at that moment. Pointers to bubbles hold just as long as the bubble stays in the
// scene.
class Play5Test : public GameTest {
protected:
    void open(int low, int high) {
        _Helper::random_min = low;
        _Helper::random_max = high;
        h->run(Play5::createScene());
        h->frames(1);
    }
    // Waits until the first letter has been named; its number.
    int waitForTarget() {
        // The step is measured from the start of the game, not from the call, so this belongs
        // before 9.1 seconds have gone by.
        h->advance(9.1 - h->time());
        return target();
    }
    int target() const {
        const std::string p = lastPlayStartingWith("sound/hijaiyah/");
        return p.empty() ? 0 : std::stoi(p.substr(15));
    }
    std::vector<engine::Node*> bubbles() const {
        std::vector<engine::Node*> out;
        for (const auto& c : root<Play5>()->getChildren())
            if (c->getName().rfind("hijaiyah_", 0) == 0) out.push_back(c.get());
        return out;
    }
    // A bubble well inside the screen that carries (or not) the letter, waiting for one up to 10 s.
    engine::Node* bubble(int letter, bool carries) {
        // Six hundred frames are ten seconds. The bounds on y leave out bubbles still near the top
        // and those about to sink out, which could vanish during the drag.
        for (int i = 0; i < 600; ++i) {
            for (auto* b : bubbles()) {
                // With carries false, a bubble with another letter will do.
                const bool same = b->getName() == Play5::bubbleName(letter);
                if (same == carries && b->getPositionY() < 600 && b->getPositionY() > 250) return b;
            }
            h->frames(1);
        }
        return nullptr;
    }
    engine::Vec2 aquarium() const { return h->findName("aquarium")->getPosition(); }
    void dropInto(engine::Node* b, engine::Vec2 to) {
        ASSERT_NE(b, nullptr);
        h->drag(b->getPosition(), to, 0.2);
    }
    std::string score() const {
        // Here index 0 is the score and index 1 the clock.
        auto* label = labelIn(h->findImage("gameplay/box-top.png", 0));
        return label ? label->text() : "";
    }
    std::string fishPicture() const {
        // The fish is the aquarium's first child; its picture tells which face it shows.
        return h->findName("aquarium")->getChildren().front()->picturePath();
    }
};

TEST_F(Play5Test, RightBubblesScoreTenAndWrongOnesTakeFiveNeverBelowZeroWhileTheFishPullsAFace) {
    open(1, 9);
    const int letter = waitForTarget();
    ASSERT_GE(letter, 1);
    ASSERT_LE(letter, 9);

    dropInto(bubble(letter, false), aquarium());
    h->advance(0.3);
    EXPECT_EQ(score(), "0");
    EXPECT_EQ(plays("sound/tungg.mp3"), 1);
    EXPECT_EQ(fishPicture(), "gameplay/ikanSalah2.png");
    h->advance(1.0);
    // The unhappy pictures begin with "gameplay/ikan" too, so the check for "Salah" below is
    // needed to tell them apart.
    EXPECT_EQ(fishPicture().rfind("gameplay/ikan", 0), 0u);
    EXPECT_EQ(fishPicture().find("Salah"), std::string::npos) << "swimming again";

    for (int i = 0; i < 2; ++i) dropInto(bubble(letter, true), aquarium());
    // The wrong bubble and the two right ones have each burst once: a bubble pops in the aquarium
    // whichever letter it carries.
    EXPECT_EQ(plays("sound/gelembung_pecah.mp3"), 3);
    // The points of a right bubble need this time to reach the score box, while the five of a
    // wrong one are gone at once, as the check for 15 shows.
    h->advance(0.6);
    EXPECT_EQ(score(), "20");
    EXPECT_EQ(plays("sound/ceting.mp3"), 2);
    dropInto(bubble(letter, false), aquarium());
    EXPECT_EQ(score(), "15");
    // Three wrong bubbles take 15 to 10, 5 and 0 exactly.
    for (int i = 0; i < 3; ++i) dropInto(bubble(letter, false), aquarium());
    EXPECT_EQ(score(), "0");
    dropInto(bubble(letter, true), aquarium());
    dropInto(bubble(letter, false), aquarium());
    h->advance(0.6);
    // The ten must be counted before the five: 0 + 10 - 5 is 5. Taken first, the five would stop
    // at 0 and the result would be 10.
    EXPECT_EQ(score(), "5");
}

TEST_F(Play5Test, AGrabbedBubbleStopsSinkingAndIsPoppedWhenLetGoOutsideTheAquarium) {
    open(10, 18);
    const int letter = waitForTarget();
    engine::Node* b = bubble(letter, true);
    ASSERT_NE(b, nullptr);
    const engine::Vec2 at = b->getPosition();
    h->down(at);
    h->advance(1.0);
    // The position is compared exactly after a full second, so even a slight drift under a resting
    // finger fails.
    EXPECT_EQ(b->getPosition(), at) << "it waits under the finger";
    h->move({900.f, 500.f});
    EXPECT_EQ(b->getPosition(), (engine::Vec2{900.f, 500.f}));
    const size_t before = bubbles().size();
    h->up({900.f, 500.f});
    // No frame runs between the two counts, so no other bubble can have come or gone, and the
    // difference is the released one.
    EXPECT_EQ(bubbles().size(), before - 1);
    EXPECT_EQ(plays("sound/gelembung_pecah.mp3"), 1);
    h->advance(0.6);
    // The letter was the right one, yet outside the aquarium it earns nothing.
    EXPECT_EQ(score(), "0");

    // Every bubble carries a letter of the level, and the ones not grabbed sink out at the bottom.
    h->advance(6.0);
    for (auto* other : bubbles()) {
        // "hijaiyah_" is nine characters, so the rest of the name is the letter's number.
        const int n = std::stoi(other->getName().substr(9));
        EXPECT_GE(n, 10);
        EXPECT_LE(n, 18);
    }
    // New bubbles keep coming, so a number that stays small shows that the old ones are removed.
    EXPECT_LE(bubbles().size(), 6u) << "bubbles that sank out are gone";
}

TEST_F(Play5Test, ABubbleLeavesTheListAndTheSceneOnceWhateverComesSecond) {
    open(1, 9);
    const int letter = waitForTarget();
    engine::Node* found = bubble(letter, true);
    ASSERT_NE(found, nullptr);
    auto* b = dynamic_cast<engine::Sprite*>(found);
    const auto keep = b->sharedFromThis();  // so the test may still name it
    const size_t before = bubbles().size();
    // The method is called directly, as if the bubble had reached the bottom, so the order of the
    // two endings does not depend on timing.
    root<Play5>()->BubblePass(b);
    EXPECT_EQ(bubbles().size(), before - 1);
    h->clearEvents();
    // The bubble is no longer in the list, so being clicked or passing again must change nothing:
    // no sound, no points.
    root<Play5>()->BubbleClick(b);
    root<Play5>()->BubblePass(b);
    h->advance(0.6);
    EXPECT_EQ(score(), "0") << "a bubble that sank out is not judged";
    EXPECT_EQ(plays("sound/gelembung_pecah.mp3"), 0);
}

TEST_F(Play5Test, TheFifthRightBubbleNamesANewLetterAndWrongOnesDoNotCount) {
    open(1, 9);
    const int letter = waitForTarget();
    EXPECT_EQ(plays("sound/pertanyaan5.mp3"), 1);
    for (int i = 0; i < 4; ++i) dropInto(bubble(letter, true), aquarium());
    // Six bubbles have now gone in, but four right ones, so a counter that took them all would
    // already have asked for a new letter.
    for (int i = 0; i < 2; ++i) dropInto(bubble(letter, false), aquarium());
    EXPECT_EQ(plays("sound/pertanyaan5.mp3"), 1);
    h->clearEvents();
    dropInto(bubble(letter, true), aquarium());
    // The prompt starts with the fifth right drop itself; the letter is named later, within the
    // 3.6 seconds below.
    EXPECT_EQ(plays("sound/pertanyaan5.mp3"), 1);
    h->advance(3.6);
    // Just the range is checked, as the new letter is not required to differ from the old one.
    EXPECT_GE(target(), 1);
    EXPECT_LE(target(), 9);
    EXPECT_EQ(plays("sound/hijaiyah/" + std::to_string(target()) + ".mp3"), 1);
}

TEST_F(Play5Test, TheClockRunsAMinuteAndTheStarsFollowTheScore) {
    open(19, 28);
    EXPECT_EQ(h->findText("01:00"), nullptr) << "the time box is still above the screen";
    // With the frame from open this is about 0.92 seconds, and the 59.08 left are shown as 59.
    h->advance(0.9);
    EXPECT_NE(h->findText("00:59"), nullptr);
    h->advance(58.0);
    EXPECT_NE(h->findText("00:01"), nullptr);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Play5/none/0.0"});
    // This passes 59 seconds: what is left is less than one, the clock has no whole second to
    // show, and the game ends.
    h->advance(0.2);
    EXPECT_EQ(scenes().back(), "Result/fade/1.0");
    EXPECT_EQ(score_result, 0);
    EXPECT_EQ(bintang_result, 1) << "no points still give one star";
    EXPECT_EQ(h->engine().settings().getIntegerForKey("bermain5"), 1);
    // The limits are 80 and 200 points, and there is no score without a star.
    for (const auto& [points, stars] : {std::pair{0, 1}, {79, 1}, {80, 2}, {199, 2}, {200, 3}, {350, 3}})
        EXPECT_EQ(Play5::starsForScore(points), stars) << points;
}

TEST_F(Play5Test, ATouchOnTheClockBoxIsTheBoxsEvenWithABubbleSinkingBehindIt) {
    open(1, 9);
    waitForTarget();
    const engine::Rect box = h->findImage("gameplay/box-top.png", 1)->getBoundingBox();
    // A bubble whose centre passes behind the clock box.
    engine::Node* behind = nullptr;
    for (int i = 0; i < 1200 && !behind; ++i) {
        for (auto* b : bubbles())
            if (box.containsPoint(b->getPosition())) behind = b;
        // The frames stop as soon as a bubble is found, so it is still behind the box when the
        // finger goes down.
        if (!behind) h->frames(1);
    }
    ASSERT_NE(behind, nullptr);
    const engine::Vec2 at = behind->getPosition();
    h->down(at);
    h->move({900.f, 300.f});
    // If the touch had reached the bubble, it would have stopped sinking and followed the finger.
    h->frames(6);
    EXPECT_LT(behind->getPositionY(), at.y) << "it goes on sinking";
    EXPECT_NE(behind->getPosition(), (engine::Vec2{900.f, 300.f}));
    h->up({900.f, 300.f});
    EXPECT_EQ(plays("sound/gelembung_pecah.mp3"), 0);
}

TEST_F(Play5Test, ABubbleHeldWhileTheGameLeavesIsNotJudged) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right bubble" : "wrong bubble");
        restart();
        open(1, 9);
        const int letter = waitForTarget();
        engine::Node* held = bubble(letter, right);
        ASSERT_NE(held, nullptr);
        h->down(held->getPosition());
        h->move(aquarium());
        h->clearEvents();
        // The bubble is already over the aquarium when the game is left, so the release below
        // would be judged if leaving did not end the drag.
        h->key(engine::KeyCode::Back);
        h->advance(0.2);
        h->up(aquarium());
        h->advance(1.0);
        EXPECT_EQ(score(), "0");
        EXPECT_EQ(plays("sound/ceting.mp3"), 0);
        EXPECT_EQ(plays("sound/tungg.mp3"), 0);
        EXPECT_EQ(plays("sound/gelembung_pecah.mp3"), 0);
        for (const auto& c : root<Play5>()->getChildren()) {
            // The points appear as a label that flies to the score, so one could show up even
            // where the score itself stays at 0.
            const auto* label = dynamic_cast<const engine::Label*>(c.get());
            EXPECT_FALSE(label && label->text() == "+10") << "no points fly over the emptied screen";
        }
    }
}

TEST_F(Play5Test, BackOrBackspaceLeavesOnceEvenWhenTheClockRunsOutOnTheWay) {
    struct Case {
        const char* how;
        double startAt;  // seconds into the game
    };
    // The last case starts half a second before the clock runs out, so the end of the game falls
    // between the key press and the change of scene.
    for (const Case c : {Case{"back", 20.0}, Case{"backspace", 20.0}, Case{"button", 20.0}, Case{"back", 58.5}}) {
        SCOPED_TRACE(std::string(c.how) + " at " + std::to_string(c.startAt));
        restart();
        musicPlaying(true);
        open(1, 9);
        h->advance(c.startAt - h->time());
        // A bubble under the finger while the scene leaves.
        engine::Node* held = bubble(0, false);
        ASSERT_NE(held, nullptr);
        h->down(held->getPosition());
        h->clearEvents();
        // The second press follows 0.3 seconds after the first, while the scene is still leaving.
        for (int i = 0; i < 2; ++i) {
            if (std::string(c.how) == "button") {
                h->tapName("b_back");
            } else {
                h->key(std::string(c.how) == "back" ? engine::KeyCode::Back : engine::KeyCode::Backspace);
            }
            h->advance(0.3);
        }
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        h->up({900.f, 500.f});
        h->advance(1.3);
        // A single change, to the game menu, also proves for the late start that the result screen
        // did not cut in.
        EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/none/0.0"});
        EXPECT_EQ(plays("sound/theme.mp3"), 1);
        h->advance(2.0);
        EXPECT_EQ(scenes().size(), 1u);
    }
}

}  // namespace
