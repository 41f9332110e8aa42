// The verse and car-ride episodes against small subtitle files: the karaoke
// highlight after each segment, the letter pops and their resets, the car's
// lines, cross-fade and pops, and the endless background.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "song/Scene2Zarirur.h"
#include "song/Scene3Zarirur.h"
#include "song/SubtitleSheet.h"
#include "song_fixture.h"

namespace {

using songtest::kWidthA;
using songtest::kWidthB;
using songtest::LineSpec;
using songtest::Seg;
using songtest::SongTest;

// Adds sprite look-up and a clock relative to the episode's start, so the tests can state their
// probe times as positions on the subtitle timeline.
class EpisodesTest : public SongTest {
protected:
    // The cast gives null when the image is absent or its node is not a sprite, so callers compare
    // with null before using it.
    engine::Sprite* picture(const char* frame) const {
        return dynamic_cast<engine::Sprite*>(h->findImage(frame));
    }
    // The n-th sprite showing `frame`, drawn or not.
    engine::Sprite* anyPicture(engine::Node* layer, const std::string& frame, int n = 0) const {
        // n is lowered only when the path matches, because && stops early; it therefore counts
        // matching children, not all children. With n = 1 the first match is passed over and the
        // second returned.
        for (const auto& c : layer->getChildren())
            if (c->picturePath() == frame && n-- == 0) return dynamic_cast<engine::Sprite*>(c.get());
        return nullptr;
    }
    // Engine time at which the episode was attached. Each test sets it right after attaching,
    // since from() measures against it.
    double start = 0;
    // Moves the clock to t seconds after start, not by t seconds: at 0.5, from(0.75) advances
    // 0.25. Calls within a test must use rising times, as an earlier t would ask for a negative
    // step.
    void from(double t) { h->advance(t - (h->time() - start)); }
};

TEST_F(EpisodesTest, VerseHighlightGrowsOneSegmentAtATimeAndADelayOfZeroFollowsAtOnce) {
    // On the timeline line a waits 0.5 s and its segments end at 1.0, 2.0 and 2.5. Line b has no
    // delay, so its only segment runs from 2.5 to 2.9.
    subtitles({LineSpec{"a1", "a2", 0.5, {{0.5, 100}, {1.0, 120}, {0.5, 80}}},
               LineSpec{"b1", "b2", 0.0, {{0.4, 200}}}},
              {});
    auto* verse = attach(Scene2Zarirur::create());
    start = h->time();
    engine::Sprite* hiA = anyPicture(verse, "a2");
    engine::Sprite* hiB = anyPicture(verse, "b2");
    ASSERT_TRUE(hiA && hiB);
    // Both plain lines show at once, stacked 60 points apart from y 730.
    ASSERT_NE(picture("a1"), nullptr);
    ASSERT_NE(picture("b1"), nullptr);
    EXPECT_FLOAT_EQ(picture("a1")->getPositionY(), 730.f);
    EXPECT_FLOAT_EQ(picture("b1")->getPositionY(), 670.f);
    // The highlight's left edge is the plain line's.
    EXPECT_FLOAT_EQ(hiA->getPositionX(), 640.f - kWidthA / 2);
    // The highlight grows to the right from a fixed left edge: line b is 200 wide and centred on
    // 640, so its edge is at 540.
    EXPECT_FLOAT_EQ(hiB->getPositionX(), 640.f - kWidthB / 2);
    struct Probe {
        double at;
        float a, b;
    };
    // The width is the sum of the finished segments plus a linear share of the running one. At
    // 0.75 half of the first has passed, giving 50; at 2.0 it is 100 + 120 = 220; at 2.7 line b
    // has done 0.2 of 0.4 s, giving 100. The probe at 4.0 shows that full widths stay after the
    // end.
    for (const Probe p : {Probe{0.5, 0, 0}, Probe{0.75, 50, 0}, Probe{1.0, 100, 0}, Probe{2.0, 220, 0},
                          Probe{2.5, 300, 0}, Probe{2.7, 300, 100}, Probe{2.9, 300, 200}, Probe{4.0, 300, 200}}) {
        SCOPED_TRACE(p.at);
        from(p.at);
        EXPECT_NEAR(hiA->getTextureRect().size.width, p.a, 0.5f);
        EXPECT_NEAR(hiB->getTextureRect().size.width, p.b, 0.5f);
    }
    // Frame a2 starts at y 50 in the atlas and is 50 high. Growing the highlight may change only
    // the width, or the sprite would show another frame's pixels.
    EXPECT_FLOAT_EQ(hiA->getTextureRect().origin.y, 50.f);  // x, y and height untouched
    EXPECT_FLOAT_EQ(hiA->getTextureRect().size.height, 50.f);
}

TEST_F(EpisodesTest, EverySecondSyllablePopsTheNextLetterAndHidesTheOneBefore) {
    // 32 one-second segments over two lines: 16 even ones, but only 14 letters.
    std::vector<Seg> segs(16, Seg{1.0, 10});
    // Each line lasts 16 s, so letter j is due at 2j seconds. Letter 8 falls at 16.0, the start of
    // the second line, which shows that the letters go on across lines and do not begin again.
    subtitles({LineSpec{"a1", "a2", 0.0, segs}, LineSpec{"b1", "b2", 0.0, segs}}, {});
    auto* verse = attach(Scene2Zarirur::create());
    start = h->time();
    const auto& letters = verse->letters();
    ASSERT_EQ(letters.size(), 14u);
    for (const auto& l : letters) {
        EXPECT_FALSE(l->isVisible());
        EXPECT_FLOAT_EQ(l->getScale(), 0.f);
        EXPECT_FLOAT_EQ(l->getPositionX(), 1083.f);
    }
    for (int j = 0; j < 14; ++j) {
        SCOPED_TRACE(j);
        from(2.0 * j + 0.5);  // half way through the pop of letter j (it lasts 0.5 s)
        EXPECT_TRUE(letters[j]->isVisible());
        EXPECT_GT(letters[j]->getScale(), 0.f);
        // One second after the pop has ended, during the odd syllable: the letter must stay at
        // full size until the next even one replaces it.
        from(2.0 * j + 1.5);
        EXPECT_NEAR(letters[j]->getScale(), 1.f, 1e-4f);
        EXPECT_EQ(verse->shown(), letters[j].get());
        // Covers the letters before j, which must be hidden and back at scale 0, as well as those
        // after it, which must not have started.
        for (int other = 0; other < 14; ++other) {
            if (other == j) continue;
            EXPECT_FALSE(letters[other]->isVisible()) << other;
            EXPECT_FLOAT_EQ(letters[other]->getScale(), 0.f) << other;
        }
    }
    // The even syllables at 28 and 30 s find no letter left. At 33 s the 32 s timeline is over,
    // and the last letter must still be the one shown.
    from(33.0);  // the last two even syllables only highlight
    EXPECT_EQ(verse->shown(), letters[13].get());
    EXPECT_TRUE(letters[13]->isVisible());
}

TEST_F(EpisodesTest, NothingMovesUntilTheEpisodeIsAttached) {
    subtitles({LineSpec{"a1", "a2", 0.0, {{1.0, 300}}}}, {});
    auto verse = Scene2Zarirur::create();
    // An empty scene runs for 3 s while the episode exists without a parent. That is longer than
    // its 1 s timeline, so a clock started in create() would already have filled the highlight.
    h->run(engine::Scene::create());
    h->advance(3.0);
    h->scene()->addChild(verse);
    start = h->time();
    engine::Sprite* hi = anyPicture(verse.get(), "a2");
    ASSERT_NE(hi, nullptr);
    EXPECT_FLOAT_EQ(hi->getTextureRect().size.width, 0.f);
    // Half of the 1 s segment, counted from the attachment, gives half of the 300 width.
    from(0.5);
    EXPECT_NEAR(hi->getTextureRect().size.width, 150.f, 0.5f);
}

TEST_F(EpisodesTest, CarLinesShowOneAtATimeWithTheGroupsCrossFadingAndPopping) {
    subtitles({}, {LineSpec{"a1", "a2", 1.0, {{0.6, 100}, {0.6, 100}, {0.6, 100}}},
                   LineSpec{"b1", "b2", 2.0, {{0.3, 50}, {0.3, 50}, {0.3, 50}, {0.3, 50}}}});
    auto* car = attach(Scene3Zarirur::create());
    start = h->time();
    engine::Sprite* plainA = anyPicture(car, "a1");
    engine::Sprite* hiA = anyPicture(car, "a2");
    engine::Sprite* plainB = anyPicture(car, "b1");
    engine::Sprite* hiB = anyPicture(car, "b2");
    ASSERT_TRUE(plainA && hiA && plainB && hiB);
    const auto& g1 = car->group(0);
    const auto& g2 = car->group(1);
    // The group sizes limit how many pops a line can have: seven pictures for the first line and
    // nine for the second.
    ASSERT_EQ(g1.size(), 7u);
    ASSERT_EQ(g2.size(), 9u);
    for (const auto& p : g2) EXPECT_EQ(p->getOpacity(), 0);
    // Line A: 0 plain shows, 1.0 highlight, segments 1.0-2.8; line B: 2.8 plain, 4.8 highlight, 4.8-6.0.
    struct Probe {
        double at;
        bool plainA, hiA, plainB, hiB;
        float widthA, widthB;
        int g1Opacity, g2Opacity;
    };
    // Widths follow the same rule as in the verse: at 1.3 it is 0.3 of 0.6 s, so 50, and at 5.25
    // one full segment plus half of the next, 50 + 25 = 75. The first group is still opaque at
    // 2.85, just after line B appears, both groups are clear at 3.8, and the second is opaque by
    // 4.8, when its highlight begins.
    for (const Probe p : {Probe{0.05, true, false, false, false, 0, 0, 255, 0},
                          Probe{1.3, true, true, false, false, 50, 0, 255, 0},
                          Probe{2.2, true, true, false, false, 200, 0, 255, 0},
                          Probe{2.85, false, false, true, false, 300, 0, 255, 0},
                          Probe{3.8, false, false, true, false, 300, 0, 0, 0},
                          Probe{4.8, false, false, true, true, 300, 0, 0, 255},
                          Probe{5.25, false, false, true, true, 300, 75, 0, 255},
                          Probe{6.1, false, false, false, false, 300, 200, 0, 255}}) {
        SCOPED_TRACE(p.at);
        from(p.at);
        EXPECT_EQ(plainA->isVisible(), p.plainA);
        EXPECT_EQ(hiA->isVisible(), p.hiA);
        EXPECT_EQ(plainB->isVisible(), p.plainB);
        EXPECT_EQ(hiB->isVisible(), p.hiB);
        EXPECT_NEAR(hiA->getTextureRect().size.width, p.widthA, 0.5f);
        EXPECT_NEAR(hiB->getTextureRect().size.width, p.widthB, 0.5f);
        // The margin of 15 opacity steps allows for a fade that has just begun, as at 2.85, only
        // 0.05 s after the change of lines.
        EXPECT_NEAR(g1[0]->getOpacity(), p.g1Opacity, 15);
        EXPECT_NEAR(g2[0]->getOpacity(), p.g2Opacity, 15);
    }
}

TEST_F(EpisodesTest, CarPopsFollowTheEvenSyllablesAndStopWhenTheGroupRunsOut) {
    // Line 0: nine even syllables of 0.9 s, but only seven pictures; each pop peaks at 1.1 in its middle third.
    std::vector<Seg> segs(18, Seg{0.9, 10});
    subtitles({}, {LineSpec{"a1", "a2", 0.0, segs}});
    auto* car = attach(Scene3Zarirur::create());
    start = h->time();
    const auto& g1 = car->group(0);
    for (size_t j = 0; j < g1.size(); ++j) {
        SCOPED_TRACE(j);
        // Two segments of 0.9 s lie between pops, hence 1.8. The extra 0.45 is the middle of a
        // segment, inside the third from 0.3 to 0.6 s where the scale holds its peak.
        from(1.8 * static_cast<double>(j) + 0.45);
        EXPECT_NEAR(g1[j]->getScale(), 1.1f, 1e-3f);
        // Unlike the verse letters, these pictures return to scale 1 after their pop and stay in
        // view, so all the others must be at normal size.
        for (size_t other = 0; other < g1.size(); ++other) {
            if (other == j) continue;
            EXPECT_NEAR(g1[other]->getScale(), 1.f, 1e-3f) << other;
        }
    }
    // This is 13.05 s, inside the syllable that starts at 12.6. The seven pictures were used up by
    // 11.7, and the surplus syllable must not start again with the first one.
    from(1.8 * 7 + 0.45);  // the eighth even syllable: nothing left to pop
    for (const auto& p : g1) EXPECT_NEAR(p->getScale(), 1.f, 1e-3f);
    // One line: the second group never fades in.
    for (const auto& p : car->group(1)) EXPECT_EQ(p->getOpacity(), 0);
}

TEST_F(EpisodesTest, ACarLineWithoutSegmentsShowsOnlyForItsLeadIn) {
    // Without segments the line ends when its 1.5 s delay does, so the plain picture is gone at
    // 1.6 and the highlight does not appear.
    subtitles({}, {LineSpec{"a1", "a2", 1.5, {}}});
    auto* car = attach(Scene3Zarirur::create());
    start = h->time();
    engine::Sprite* plain = anyPicture(car, "a1");
    ASSERT_NE(plain, nullptr);
    from(1.0);
    EXPECT_TRUE(plain->isVisible());
    from(1.6);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FALSE(anyPicture(car, "a2")->isVisible());
}

TEST_F(EpisodesTest, TheTwoCarBackgroundsLeapfrogAtOneHundredPointsASecond) {
    for (const engine::Size frame : {engine::Size{1280, 768}, engine::Size{2340, 1080}}) {
        SCOPED_TRACE(frame.width);
        // The frame size is part of the harness configuration, so each size needs a new engine;
        // the episode is then built for that screen.
        restart(frame);
        auto* car = attach(Scene3Zarirur::create());
        engine::Sprite* b1 = car->firstBackground();
        engine::Sprite* b2 = car->secondBackground();
        const float w = b1->getContentSize().width;
        ASSERT_FLOAT_EQ(w, 1664.f);
        const float x0 = b1->getPositionX();
        // The second picture starts exactly one width to the right, so the pair forms a strip
        // without a gap.
        EXPECT_FLOAT_EQ(b2->getPositionX(), x0 + w);
        h->advance(1.0);
        EXPECT_NEAR(b1->getPositionX(), x0 - 100.f, 0.01f);
        // b1 wraps when its centre passes x + w/2 < 0, then sits one width right of b2.
        bool wrapped1 = false, wrapped2 = false;
        // The limit of 2400 frames only ends the loop if a wrap does not come; the assertion after
        // it then reports that.
        for (int f = 0; f < 60 * 40 && !(wrapped1 && wrapped2); ++f) {
            const float before1 = b1->getPositionX(), before2 = b2->getPositionX();
            h->frames(1);
            // The pictures move left, so an x that grew within one frame can only be a wrap. It is
            // compared with the other picture's position in the same frame, since a stale position
            // would leave a gap.
            if (b1->getPositionX() > before1) {
                wrapped1 = true;
                EXPECT_NEAR(b1->getPositionX(), b2->getPositionX() + w, 1e-3f);
            }
            if (b2->getPositionX() > before2) {
                wrapped2 = true;
                EXPECT_NEAR(b2->getPositionX(), b1->getPositionX() + w, 1e-3f);
            }
            // The two always cover the screen between them.
            EXPECT_LE(std::min(b1->getPositionX(), b2->getPositionX()) - w / 2, 0.f);
            // Together with the check on the left edge, and with the two pictures one width apart,
            // this means no strip of the screen is left bare.
            EXPECT_GE(std::max(b1->getPositionX(), b2->getPositionX()) + w / 2, h->director().getVisibleSize().width);
        }
        EXPECT_TRUE(wrapped1 && wrapped2);
    }
}

}  // namespace
