// Memory cards on the Ferris wheel: the card's turn, the three deals and
// their layout, the preview, pairs and mismatches with their locks, the
// wheel's turn with upright cards, the result and the way back.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/director.h"
#include "game_test_support.h"
#include "games/FlipCard.h"
#include "games/Play6.h"
#include "games/Result.h"

namespace {

using gametest::GameTest;

// Drives the whole Play6 scene through the harness and reads its state back from the live cards
// and the wheel. A test calls open() first, advances past 2.5 s for the first deal and another 5 s
// for its preview, and only then are taps accepted. Cards are looked up again through cards() and
// pairs() after each deal, since a new deal brings new ones.
class Play6Test : public GameTest {
protected:
    // The range must be set before createScene(), because the deal draws its letters between these
    // two values. The single frame makes the scene current, so game() can find it.
    void open(int low, int high) {
        _Helper::random_min = low;
        _Helper::random_max = high;
        h->run(Play6::createScene());
        h->frames(1);
    }
    Play6* game() const { return root<Play6>(); }
    const std::vector<std::unique_ptr<FlipCard>>& cards() const { return game()->cards(); }
    engine::Node* wheel() const { return game() ? h->findName("bianglala") : nullptr; }
    bool tap(const FlipCard* card) { return h->tapNode(card->back()); }
    // The two cards of each letter of the deal.
    std::map<int, std::vector<FlipCard*>> pairs() const {
        // Keyed by letter in ascending order, so begin() is the lowest letter and rbegin() the
        // highest: two different letters whenever the deal holds more than one. The pointers are
        // borrowed from cards() and belong to the current deal only.
        std::map<int, std::vector<FlipCard*>> out;
        for (const auto& c : cards()) out[c->GetTag()].push_back(c.get());
        return out;
    }
    // Opens every pair of the deal in turn, as fast as the locks let it.
    void solveDeal() {
        // After the first card taps are locked for 0.5 s and after the second for 1.5 s; each wait
        // runs 0.05 s past its lock. One pair thus takes 2.1 s, and a deal of eight cards 8.4 s. A
        // failed ASSERT leaves only this helper, not the calling test.
        for (auto& [letter, two] : pairs()) {
            ASSERT_TRUE(tap(two[0]));
            h->advance(0.55);
            ASSERT_TRUE(tap(two[1]));
            h->advance(1.55);
        }
    }
    int openCards() const {
        int n = 0;
        // The flip state is 1 for an open card and 0 for a closed one, so the sum is the count.
        for (const auto& c : cards()) n += c->getFlipState();
        return n;
    }
};

TEST_F(Play6Test, ThreeDealsOfFourSixAndEightCardsOfDistinctLevelLettersEachOnTwoCardsOnTheCircle) {
    open(1, 9);
    EXPECT_TRUE(cards().empty());
    h->advance(2.5);
    std::vector<size_t> dealSizes;
    for (int deal = 0; deal < 3; ++deal) {
        SCOPED_TRACE("deal " + std::to_string(deal + 1));
        ASSERT_FALSE(cards().empty());
        dealSizes.push_back(cards().size());
        const auto byLetter = pairs();
        // A letter dealt to two pairs would merge into one entry of four cards, so the number of
        // entries proves the letters distinct.
        EXPECT_EQ(byLetter.size(), cards().size() / 2);
        for (const auto& [letter, two] : byLetter) {
            EXPECT_GE(letter, 1);
            EXPECT_LE(letter, 9);
            EXPECT_EQ(two.size(), 2u) << letter;
            EXPECT_EQ(two[0]->letter()->picturePath(), "gameplay/hijaiyah/" + std::to_string(letter) + ".png");
        }
        const engine::Size ws = wheel()->getContentSize();
        const size_t n = cards().size();
        for (size_t i = 0; i < n; ++i) {
            // Card i of n stands at i/n of a full circle, counted anticlockwise from the right.
            // With n = 6 and i = 1 that is 60 degrees, about 120.5 to the right of the centre and
            // 208.7 above it.
            const double theta = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
            const engine::Vec2 p = cards()[i]->getPosition();
            EXPECT_NEAR(p.x - ws.width / 2, 241 * std::cos(theta), 0.01) << i;
            EXPECT_NEAR(p.y - ws.height / 2, 241 * std::sin(theta), 0.01) << i;
            EXPECT_EQ(cards()[i]->face()->getPosition(), p);
        }
        if (n == 4) {
            // Right, top, left and bottom of the wheel's centre.
            EXPECT_GT(cards()[0]->getPosition().x, ws.width / 2 + 240);
            EXPECT_GT(cards()[1]->getPosition().y, ws.height / 2 + 240);
            EXPECT_LT(cards()[2]->getPosition().x, ws.width / 2 - 240);
            EXPECT_LT(cards()[3]->getPosition().y, ws.height / 2 - 240);
        }
        h->advance(5.0);  // the preview
        solveDeal();
        // Solved pairs stay open until the next deal, so the whole deal must be face up here.
        EXPECT_EQ(openCards(), static_cast<int>(n));
        // After this wait cards() already holds the next deal, which the next pass reads. On the
        // third pass the same wait reaches the change to the result scene.
        h->advance(5.1);  // the wheel's turn
    }
    EXPECT_EQ(dealSizes, (std::vector<size_t>{4, 6, 8}));
    EXPECT_EQ(scenes().back(), "Result/fade/1.0");
    EXPECT_EQ(score_result, 100);
    EXPECT_EQ(bintang_result, 3);
    EXPECT_EQ(h->engine().settings().getIntegerForKey("bermain6"), 1);
}

TEST_F(Play6Test, EightCardsKeepARoomFromEveryEdgeOfTheScreenAtEverySize) {
    for (const engine::Size frame : {engine::Size{1280, 768}, engine::Size{2340, 1080}, engine::Size{2048, 1536},
                                     engine::Size{1024, 768}, engine::Size{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        h.reset();
        restart();
        test::HarnessConfig config;
        config.frameSize = frame;
        h = std::make_unique<test::Harness>(config);
        open(1, 9);
        h->advance(2.0);  // the stand is in
        // Deals the largest layout directly, without playing through the four and the six first.
        game()->InitializeFlipCard(8);
        const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
        const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
        // The wheel turns its cards through every place on the circle: the hub's reach counts.
        const engine::Size ws = wheel()->getContentSize();
        const engine::Vec2 hub = wheel()->convertToWorldSpace({ws.width / 2, ws.height / 2});
        // Only the size of this box is used. The cards stay upright while the wheel turns, so one
        // card's size holds for every place on the circle.
        const engine::Rect card = cards()[1]->back()->getWorldBoundingBox();
        // 241 is in the wheel's own units, so the scale of its parent turns it into world points.
        const float radius = 241 * wheel()->getParent()->getScaleY();
        const float reachUp = hub.y + radius + card.size.height / 2;
        const float reachDown = hub.y - radius - card.size.height / 2;
        // Unlike reachUp and reachDown, which are world heights, this is a distance from the hub,
        // used for both the left and the right edge.
        const float reachSide = radius + card.size.width / 2;
        EXPECT_GE(o.y + vs.height - reachUp, 20.f);
        EXPECT_GE(reachDown - o.y, 20.f);
        EXPECT_GE(hub.x - reachSide - o.x, 20.f);
        EXPECT_GE(o.x + vs.width - hub.x - reachSide, 20.f);
    }
}

TEST_F(Play6Test, DuringThePreviewNoCardTakesATapAndAfterItAllAreClosedAndTakeTaps) {
    open(10, 18);
    h->advance(2.5);
    ASSERT_EQ(cards().size(), 4u);
    for (double at : {0.1, 0.45, 2.0, 4.2}) {
        // Each moment counts from 2.5 s on the harness clock, so only the remainder is advanced:
        // from 0.1 to 0.45 that is 0.35 s. Waits therefore don't add up to a drift. The result of
        // the tap is ignored, as only its effect on the cards matters.
        h->advance(at - (h->time() - 2.5));
        tap(cards()[1].get());
    }
    h->advance(5.05 - (h->time() - 2.5));
    EXPECT_EQ(openCards(), 0) << "the preview is over and no tap opened or closed a card";
    for (const auto& c : cards()) {
        EXPECT_TRUE(c->back()->isEnabled());
        // A full horizontal scale shows that the closing flip has finished, not merely that the
        // state has changed.
        EXPECT_NEAR(c->back()->getScaleX(), 1.f, 1e-4);
    }
    ASSERT_TRUE(tap(cards()[1].get()));
    h->advance(0.3);
    EXPECT_EQ(cards()[1]->getFlipState(), 1);
}

TEST_F(Play6Test, AMismatchClosesBothCardsAfterASecondAndTheLocksRefuseTapsMeanwhile) {
    open(1, 9);
    h->advance(7.6);
    const auto byLetter = pairs();
    FlipCard* a = byLetter.begin()->second[0];
    FlipCard* a2 = byLetter.begin()->second[1];
    // The lowest and the highest letter of the deal differ, so a with b is certain to be a
    // mismatch.
    FlipCard* b = byLetter.rbegin()->second[0];
    FlipCard* c = byLetter.rbegin()->second[1];
    ASSERT_TRUE(tap(a));
    h->advance(0.3);
    tap(b);  // within 0.5 s of the first card
    h->advance(0.1);
    EXPECT_EQ(b->getFlipState(), 0);
    h->advance(0.2);
    h->clearEvents();
    // 0.6 s after the first card its lock is over. From here the times count from this tap: c is
    // tried at 0.5 s, silence is checked at 0.95 s, the sound at 1.05 s and the closed cards at
    // 1.55 s.
    ASSERT_TRUE(tap(b));
    h->advance(0.5);
    tap(c);  // within 1.5 s of the second card
    EXPECT_EQ(plays("sound/salah.mp3"), 0);
    h->advance(0.45);
    EXPECT_EQ(plays("sound/salah.mp3"), 0);
    h->advance(0.1);
    EXPECT_EQ(plays("sound/salah.mp3"), 1);
    h->advance(0.5);
    EXPECT_EQ(openCards(), 0);
    // The refused tap must be dropped, not kept back and carried out once the lock ends.
    EXPECT_EQ(c->getFlipState(), 0);
    // The lock is over: a new pair starts, and the first card's partner now makes a pair.
    ASSERT_TRUE(tap(a2));
    h->advance(0.55);
    h->clearEvents();
    ASSERT_TRUE(tap(a));
    EXPECT_EQ(plays("sound/hijaiyah/" + std::to_string(a->GetTag()) + ".mp3"), 1);
    // Read before any frame passes, so this is the letter's resting height; it must be back there
    // 1.6 s after the tap.
    const float y = a->letter()->getPositionY();
    h->advance(1.0);
    EXPECT_NEAR(a->letter()->getPositionY(), y + 20, 0.5) << "the letter hops";
    EXPECT_NEAR(a2->letter()->getPositionY(), y + 20, 0.5);
    h->advance(0.6);
    EXPECT_NEAR(a->letter()->getPositionY(), y, 0.01);
    EXPECT_EQ(openCards(), 2);
}

TEST_F(Play6Test, AfterTheLastPairTheWheelTurns359DegreesWithUprightCardsThenTheNextDealPreviews) {
    open(19, 28);
    h->advance(7.6);
    auto byLetter = pairs();
    auto last = std::prev(byLetter.end());
    // Solves all pairs but the last, so that the events cleared before the final tap leave only
    // the sounds of the deal's end.
    for (auto it = byLetter.begin(); it != last; ++it) {
        tap(it->second[0]);
        h->advance(0.55);
        tap(it->second[1]);
        h->advance(1.55);
    }
    tap(last->second[0]);
    h->advance(0.55);
    h->clearEvents();
    tap(last->second[1]);
    h->advance(1.55);
    // 16 characters are the 11 of the prefix, one more and the 4 of ".mp3". Checking the length
    // accepts whichever one-character variant was played.
    EXPECT_EQ(lastPlayStartingWith("sound/benar").size(), 16u);
    h->advance(2.5);
    // About 4 s after the last tap the wheel is near the middle of its turn; the wide bounds leave
    // room for the exact start and easing.
    const float angle = wheel()->getRotation();
    EXPECT_GT(angle, 100.f);
    EXPECT_LT(angle, 260.f);
    for (const auto& c : cards()) {
        // The card's rotation adds to the wheel's, so the exact opposite leaves it upright.
        EXPECT_FLOAT_EQ(c->back()->getRotation(), -angle);
        EXPECT_FLOAT_EQ(c->face()->getRotation(), -angle);
    }
    h->advance(2.5);
    EXPECT_FLOAT_EQ(wheel()->getRotation(), 359.f);
    ASSERT_EQ(cards().size(), 6u);
    // The wheel stays at 359 degrees instead of going back to 0, so the new cards must be made
    // with the opposite rotation already.
    for (const auto& c : cards()) EXPECT_FLOAT_EQ(c->back()->getRotation(), -359.f);
    h->advance(1.0);
    EXPECT_EQ(openCards(), 6) << "the new deal previews";
}

TEST_F(Play6Test, TheBackActsOnceAndLeavesTwoSecondsLaterWithoutATransition) {
    struct Case {
        bool key;
        bool music;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.key ? "key" : "button") + (c.music ? ", music on" : ", music off"));
        restart();
        musicPlaying(c.music);
        open(1, 9);
        // Leaves before the first deal, so that the check for no cards below can show that the
        // deal was called off.
        h->advance(1.2);
        h->clearEvents();
        if (c.key) {
            h->key(engine::KeyCode::Back);
            h->key(engine::KeyCode::Back);
        } else {
            ASSERT_TRUE(h->tapName("b_back"));
            h->advance(0.05);
            EXPECT_LT(h->findName("b_back")->getScale(), 1.f) << "the button's press";
            h->tapName("b_back");
        }
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        if (c.key) {
            EXPECT_FLOAT_EQ(h->findName("b_back")->getScale(), 1.f) << "the key makes no press";
        }
        // Stops just short of 2 s after the first press, at 1.9 s for the key and 1.95 s for the
        // button. That is also past the moment at which the first deal would have appeared.
        h->advance(1.9);
        EXPECT_TRUE(scenes().empty());
        EXPECT_TRUE(cards().empty()) << "no deal starts on the way out";
        h->advance(0.15);
        EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/none/0.0"});
        EXPECT_EQ(plays("sound/theme.mp3"), c.music ? 1 : 0);
    }
}

TEST_F(Play6Test, AMismatchLeftOpenMakesNoSoundAfterTheBackKey) {
    open(1, 9);
    h->advance(7.6);
    const auto byLetter = pairs();
    ASSERT_TRUE(tap(byLetter.begin()->second[0]));
    h->advance(0.55);
    ASSERT_TRUE(tap(byLetter.rbegin()->second[0]));
    // The mismatch sound is due about 1 s after the second card, so it would fall between the back
    // key and the scene change.
    h->advance(0.3);
    h->clearEvents();
    h->key(engine::KeyCode::Back);
    h->advance(2.5);
    EXPECT_EQ(plays("sound/salah.mp3"), 0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/none/0.0"});
}

TEST_F(Play6Test, ARangeOfOneLetterStillDealsInsteadOfDrawingForever) {
    open(5, 5);
    h->advance(2.5);
    ASSERT_EQ(cards().size(), 4u);
    // Four cards need two letters and the range has one, so the deal must give up distinct letters
    // and repeat the 5.
    for (const auto& c : cards()) EXPECT_EQ(c->GetTag(), 5);
}

TEST_F(Play6Test, SetScaleShowsTheBackAndAnOddDealChangesNothing) {
    FlipCard card("gameplay/kartu-belakang.png", "gameplay/kartu-depan.png", "gameplay/hijaiyah/3.png");
    card.SetEnabled(false);
    // Opens the card directly, so that setScale() has an open and disabled card to bring back to
    // its closed state.
    card.Flip2Callback(0.f);
    ASSERT_EQ(card.getFlipState(), 1);
    card.setScale(0.7f);
    EXPECT_EQ(card.getFlipState(), 0);
    EXPECT_TRUE(card.back()->isEnabled());
    EXPECT_FLOAT_EQ(card.back()->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(card.back()->getScaleY(), 0.7f);
    EXPECT_FLOAT_EQ(card.face()->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(card.face()->getScaleY(), 0.7f);
    EXPECT_FLOAT_EQ(card.getScale(), 0.7f);

    open(1, 9);
    h->advance(2.5);
    std::vector<const FlipCard*> before;
    for (const auto& c : cards()) before.push_back(c.get());
    game()->InitializeFlipCard(5);
    ASSERT_EQ(cards().size(), before.size());
    // Comparing addresses shows that the cards are the same objects, not a fresh deal of equal
    // size.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(cards()[i].get(), before[i]);
}

}  // namespace
