// Easing curves at known points, and eased actions on nodes: the curve bends
// the path, the end is exact, and the reverse mirrors the curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "support/harness.h"

using namespace engine;

namespace {

// One row of the table below. The name serves only for messages, and the expected value is a
// double so that its decimals are not rounded to float before the comparison.
struct CurvePoint {
    const char* name;
    float (*curve)(float);
    float t;
    double expected;
};

// Worked by hand from the textbook definitions, with the back overshoot
// s = 1.70158:
//   back in  f(t) = t^2 ((s + 1) t - s)
//   back out f(t) = 1 + (t - 1)^2 ((s + 1)(t - 1) + s)
//   bounce out: arcs 7.5625 (t - c)^2 + h, with (c, h) = (0, 0),
//     (1.5/2.75, 0.75), (2.25/2.75, 0.9375), (2.625/2.75, 0.984375)
//   sine in 1 - cos(t pi/2), sine out sin(t pi/2), sine in-out (1 - cos(t pi)) / 2
void PrintTo(const CurvePoint& p, std::ostream* os) {
    *os << p.name << "(" << p.t << ")";
}

// Holds no state of its own. Each table row becomes a separate test, so one wrong point does not
// hide the others.
class CurveAt : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(CurveAt, MatchesItsDefinition) {
    const CurvePoint p = GetParam();
    // The curves compute in float, so 1e-5 leaves room for rounding while still catching a wrong
    // constant.
    EXPECT_NEAR(p.curve(p.t), p.expected, 1e-5) << p.name << " at " << p.t;
}

INSTANTIATE_TEST_SUITE_P(
    KnownPoints, CurveAt,
    ::testing::Values(
        // Ends are pinned for every curve.
        CurvePoint{"backIn", ease::backIn, 0.f, 0.0}, CurvePoint{"backIn", ease::backIn, 1.f, 1.0},
        CurvePoint{"backOut", ease::backOut, 0.f, 0.0}, CurvePoint{"backOut", ease::backOut, 1.f, 1.0},
        CurvePoint{"bounceOut", ease::bounceOut, 0.f, 0.0},
        CurvePoint{"bounceOut", ease::bounceOut, 1.f, 1.0}, CurvePoint{"sineIn", ease::sineIn, 0.f, 0.0},
        CurvePoint{"sineIn", ease::sineIn, 1.f, 1.0}, CurvePoint{"sineOut", ease::sineOut, 0.f, 0.0},
        CurvePoint{"sineOut", ease::sineOut, 1.f, 1.0}, CurvePoint{"sineInOut", ease::sineInOut, 0.f, 0.0},
        CurvePoint{"sineInOut", ease::sineInOut, 1.f, 1.0},
        // 0.25 * (1.35079 - 1.70158): back-in first pulls back below 0.
        CurvePoint{"backIn", ease::backIn, 0.5f, -0.0876975},
        // 0.0625 * (0.675395 - 1.70158)
        CurvePoint{"backIn", ease::backIn, 0.25f, -0.06413656},
        // 0.512 * 2.70158 - 0.64 * 1.70158
        CurvePoint{"backIn", ease::backIn, 0.8f, 0.29419776},
        // 1 + 0.25 * (-1.35079 + 1.70158): back-out overshoots past 1.
        CurvePoint{"backOut", ease::backOut, 0.5f, 1.0876975},
        // 1 + 0.04 * (-0.540316 + 1.70158)
        CurvePoint{"backOut", ease::backOut, 0.8f, 1.04645056},
        // 7.5625 * 0.04, on the first arc
        CurvePoint{"bounceOut", ease::bounceOut, 0.2f, 0.3025},
        // the first arc reaches the top at 1 / 2.75
        CurvePoint{"bounceOut", ease::bounceOut, 1.f / 2.75f, 1.0},
        // 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 7.5625 / 484 + 0.75
        CurvePoint{"bounceOut", ease::bounceOut, 0.5f, 0.765625},
        // 7.5625 * (0.9 - 2.25/2.75)^2 + 0.9375 = 0.050625 + 0.9375
        CurvePoint{"bounceOut", ease::bounceOut, 0.9f, 0.988125},
        // 7.5625 * (0.95 - 2.625/2.75)^2 + 0.984375 = 0.00015625 + 0.984375
        CurvePoint{"bounceOut", ease::bounceOut, 0.95f, 0.98453125},
        // 1 - sqrt(2)/2
        CurvePoint{"sineIn", ease::sineIn, 0.5f, 0.29289322},
        // sin(pi/8)
        CurvePoint{"sineOut", ease::sineOut, 0.25f, 0.38268343},
        CurvePoint{"sineOut", ease::sineOut, 0.5f, 0.70710678},
        CurvePoint{"sineInOut", ease::sineInOut, 0.5f, 0.5},
        // (1 - sqrt(2)/2) / 2
        CurvePoint{"sineInOut", ease::sineInOut, 0.25f, 0.14644661}));

TEST(EaseCurve, InAndOutMirrorEachOther) {
    // Adding 0.05 in float drifts a little, so the last step may land just past 1 and be skipped.
    // That loses nothing, as the table above pins both ends.
    for (float t = 0.f; t <= 1.f; t += 0.05f) {
        EXPECT_NEAR(ease::backOut(t), 1.f - ease::backIn(1.f - t), 1e-5f) << t;
        EXPECT_NEAR(ease::sineOut(t), 1.f - ease::sineIn(1.f - t), 1e-5f) << t;
        // This curve is its own mirror: 0.146 at a quarter of the time goes with 0.854 at three
        // quarters.
        EXPECT_NEAR(ease::sineInOut(t), 1.f - ease::sineInOut(1.f - t), 1e-5f) << t;
    }
}

TEST(EaseCurve, BounceNeverLeavesTheUnitRangeAndBackOutPeaksAboutTenPercentOver) {
    float peak = 0.f;
    for (int k = 0; k <= 1000; ++k) {
        const float t = static_cast<float>(k) / 1000.f;
        const float b = ease::bounceOut(t);
        ASSERT_GE(b, 0.f) << t;
        // The arcs touch exactly 1 where they meet and at the end, so float rounding may carry a
        // correct value a hair above it.
        ASSERT_LE(b, 1.f + 1e-6f) << t;
        peak = std::max(peak, ease::backOut(t));
    }
    // Setting the derivative to zero gives t - 1 = -2s / (3(s + 1)) = -0.42, so the peak lies near
    // t = 0.58 with the value 1.1000. Samples 0.001 apart come far closer to it than the tolerance
    // asks.
    EXPECT_NEAR(peak, 1.1, 0.005);
}

class EasedActionTest : public ::testing::Test {
protected:
    // The local pointer ends with this method, so the running harness keeps the scene alive. The
    // raw pointer stays good only while that scene is not replaced.
    void SetUp() override {
        auto s = Scene::create();
        scene = s.get();
        h.run(s);
    }
    // The node must hang in the running scene for h.frames() to step its actions. It starts at
    // position 0 with no rotation, which the expected values rely on.
    std::shared_ptr<Node> attached() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
    test::Harness h;
    Scene* scene = nullptr;
};

TEST_F(EasedActionTest, BackOutOvershootsThenLandsExactly) {
    // The splash logo's pop: scale 0 -> 1 over 0.5 s with back-out; the
    // same for an absolute move and turn.
    auto n = attached();
    // ScaleTo starts from the present scale, so from 0 to 1 the scale equals the curve's value
    // directly.
    n->setScale(0.f);
    n->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.f)));
    n->runAction(EaseBackOut::create(MoveTo::create(0.5f, {100, -100})));
    n->runAction(EaseBackOut::create(RotateTo::create(0.5f, 100)));
    // 15 frames are 0.25 s, half of the action. Back-out gives 1.0876975 there, so the move and
    // the turn towards 100 both stand at 108.76975.
    h.frames(15);
    EXPECT_NEAR(n->getScale(), 1.0876975f, 1e-3f);
    EXPECT_NEAR(n->getPositionX(), 108.76975f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), -108.76975f, 1e-3f);
    EXPECT_NEAR(n->getRotation(), 108.76975f, 1e-3f);
    h.frames(15);
    // Compared exactly, not nearly: the last step must set the target itself, with no rounding
    // left over from the curve.
    EXPECT_EQ(n->getScale(), 1.f);
    EXPECT_EQ(n->getPosition(), (Vec2{100, -100}));
    EXPECT_EQ(n->getRotation(), 100.f);
}

TEST_F(EasedActionTest, EaseBendsAMoveAndItsReverseUsesTheMirroredCurve) {
    struct Case {
        const char* name;
        std::function<ActionIntervalPtr(ActionIntervalPtr)> wrap;
        // The reversed curve is 1 - f(1 - t), so at half time the two fractions add up to 1, as in
        // 0.765625 + 0.234375 for bounce out.
        double midForward, midReverse;  // fraction of the way at half time
    };
    const Case cases[] = {
        {"back in", [](ActionIntervalPtr a) { return EaseBackIn::create(a); }, -0.0876975, 1.0876975},
        {"back out", [](ActionIntervalPtr a) { return EaseBackOut::create(a); }, 1.0876975, -0.0876975},
        {"bounce out", [](ActionIntervalPtr a) { return EaseBounceOut::create(a); }, 0.765625, 0.234375},
        {"sine in", [](ActionIntervalPtr a) { return EaseSineIn::create(a); }, 0.29289322, 0.70710678},
        {"sine in-out", [](ActionIntervalPtr a) { return EaseSineInOut::create(a); }, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node for each case, so every move starts from x = 0.
        auto n = attached();
        auto eased = c.wrap(MoveBy::create(1.f, {200, 0}));
        ASSERT_NE(eased, nullptr);
        // Sequence needs finite actions, so the reverse is cast to one. A null result here would
        // mean that it has no duration to run through.
        auto back = std::dynamic_pointer_cast<FiniteTimeAction>(eased->reverse());
        ASSERT_NE(back, nullptr);
        n->runAction(Sequence::create(eased, back));
        h.frames(30);
        EXPECT_NEAR(n->getPositionX(), 200 * c.midForward, 0.02);
        h.frames(30);
        EXPECT_NEAR(n->getPositionX(), 200, 1e-3);
        h.frames(30);
        // The way back passes the same point at half time as the way out. For bounce out, 200 -
        // 200 * 0.234375 = 153.125, which is also 200 * 0.765625.
        EXPECT_NEAR(n->getPositionX(), 200 - 200 * c.midReverse, 0.02);
        h.frames(30);
        EXPECT_NEAR(n->getPositionX(), 0, 1e-3);
    }
}

TEST_F(EasedActionTest, CloneIsAFreshEaseOfAFreshCopy) {
    auto a = attached();
    auto b = attached();
    auto eased = EaseSineOut::create(MoveBy::create(1.f, {100, 0}));
    auto copy = std::dynamic_pointer_cast<EaseSineOut>(eased->clone());
    ASSERT_NE(copy, nullptr);
    // Two eases sharing one inner action would also share its start position and target node, and
    // running both would mix them up.
    EXPECT_NE(copy->getInner(), eased->getInner());
    a->runAction(eased);
    h.frames(30);
    // The copy starts 30 frames after the original, so the two must keep separate time: when a has
    // finished at 100, b is half way through at 100 * sin(pi/4) = 70.71.
    b->runAction(copy);
    h.frames(30);
    EXPECT_NEAR(a->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(b->getPositionX(), 70.710678, 0.02);
}

TEST_F(EasedActionTest, EasedSequenceRunsItsPartsInOrder) {
    auto n = attached();
    int calls = 0;
    // The ease feeds its curved time to the whole sequence, not to each part. At half time that
    // value is 0.5, exactly the border between the moves: the first is complete, the callback has
    // run once and the second has not moved yet.
    n->runAction(EaseSineInOut::create(Sequence::create(
        MoveBy::create(0.5f, {100, 0}), CallFunc::create([&] { ++calls; }), MoveBy::create(0.5f, {0, 100}))));
    h.frames(30);  // sine in-out is at exactly half way
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
    EXPECT_EQ(calls, 1);
    h.frames(30);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
    // A finished ease must also leave the node's list of running actions.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(EaseCreate, NeedsAnInnerAction) {
    // Null in gives null out, so code that builds an ease from an unchecked action has to test the
    // result.
    EXPECT_EQ(EaseBounceOut::create(nullptr), nullptr);
}

}  // namespace
