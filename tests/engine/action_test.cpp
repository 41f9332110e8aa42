// Actions and the action manager on real nodes of a running scene: timing of
// chains and loops, composition of concurrent moves, waiting for attachment,
// cancelling, changes made from inside a step, and custom interval actions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "support/harness.h"

using namespace engine;

namespace {

// Runs an empty scene in a harness, so that nodes put into it have their actions stepped. Tests
// move time either with h.frames(), in fixed 1/60 s frames, or with step(), which takes frames of
// any length.
class ActionTest : public ::testing::Test {
protected:
    // The local owner is gone when this returns, so `scene` stays usable only because the running
    // engine holds the scene.
    void SetUp() override {
        auto s = Scene::create();
        scene = s.get();
        h.run(s);
    }

    // Adds the node to the running scene at once, so its actions run from the next frame. The
    // caller's pointer is a second owner beside the scene; a test about destruction has to drop it
    // as well.
    std::shared_ptr<Node> attached(Vec2 at = {}) {
        auto n = Node::create();
        n->setPosition(at);
        scene->addChild(n);
        return n;
    }
    // Frames of any length, straight through the scheduler as the director
    // would call it (the harness's own frames are fixed at 1/60 s).
    void step(float dt, int count = 1) {
        for (int k = 0; k < count; ++k) h.engine().scheduler().update(dt);
    }

    test::Harness h;
    Scene* scene = nullptr;
};

void expectAt(const Node& n, Vec2 p, float tol = 1e-3f) {
    EXPECT_NEAR(n.getPositionX(), p.x, tol);
    EXPECT_NEAR(n.getPositionY(), p.y, tol);
}

// ---- composition of moves

TEST_F(ActionTest, SequenceOfRelativeMovesComposesWithAConcurrentMove) {
    // After 1 s the sequence has added (100, 0) and the concurrent move half of (20, -20): 100 +
    // 100 + 10 = 210 and 100 - 10 = 90. After 2 s the sums are 100 + 100 + 20 = 220 and 100 + 50 -
    // 20 = 130. This works only if each move adds its own share instead of writing an absolute
    // position.
    auto n = attached({100, 100});
    n->runAction(Sequence::create(MoveBy::create(1.f, {100, 0}), MoveBy::create(1.f, {0, 50})));
    n->runAction(MoveBy::create(2.f, {20, -20}));
    h.frames(60);
    expectAt(*n, {210, 90});
    h.frames(60);
    expectAt(*n, {220, 130});
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveToComposesWithMoveByAndKeepsOutsideChanges) {
    auto n = attached({0, 0});
    n->runAction(MoveTo::create(1.f, {100, 100}));
    n->runAction(MoveBy::create(1.f, {10, 0}));
    h.frames(30);
    n->setPosition(n->getPosition() + Vec2{0, 5});  // a nudge from outside stays
    h.frames(30);
    // The moves end at 100 + 10 = 110 and 100, and the nudge adds 5 to y. A MoveTo that wrote its
    // own interpolated point each frame would wipe out both the other move and the nudge.
    expectAt(*n, {110, 105});
}

TEST_F(ActionTest, MoveToLandsExactlyOnItsEndPoint) {
    auto n = attached({0.1f, 0.7f});
    const Vec2 end{123.456f, -77.7f};
    n->runAction(MoveTo::create(0.7f, end));
    h.frames(42);
    // Compared exactly, without a tolerance: 0.7 s is 42 frames, and small steps summed in float
    // could miss the end by a rounding error.
    EXPECT_EQ(n->getPosition(), end);
}

// ---- waiting for the running scene

TEST_F(ActionTest, ActionsOfADetachedNodeWaitUntilItIsAttached) {
    auto n = Node::create();
    int called = 0;
    n->runAction(Sequence::create(MoveBy::create(1.f, {60, 0}), CallFunc::create([&] { ++called; })));
    // A MoveTo reads its start when it begins to run, not when it was handed over.
    auto other = Node::create();
    other->runAction(MoveTo::create(0.5f, {10, 10}));
    other->setPosition({500, 500});
    // Two seconds, longer than either action lasts, so anything not held back would have finished
    // by now.
    h.frames(120);
    expectAt(*n, {0, 0});
    EXPECT_EQ(called, 0);

    scene->addChild(n);
    scene->addChild(other);
    h.frames(30);
    expectAt(*n, {30, 0});
    expectAt(*other, {10, 10});
    // Detaching pauses; re-attaching goes on where it stood.
    n->removeFromParent(false);
    // The move has half a second left. These 1.5 s would finish it if time still counted for a
    // detached node.
    h.frames(90);
    expectAt(*n, {30, 0});
    scene->addChild(n);
    h.frames(30);
    expectAt(*n, {60, 0});
    EXPECT_EQ(called, 1);
}

// ---- cancelling

TEST_F(ActionTest, StoppingALayersActionsCancelsItsDelayedCallbacks) {
    auto layer = Layer::create();
    scene->addChild(layer);
    auto widget = Node::create();
    layer->addChild(widget);
    std::vector<std::string> ran;
    // `what` is captured as a bare pointer, which is enough for the string literals passed here.
    // `ran` is captured by reference and has to outlive the actions.
    auto note = [&](const char* what) { return CallFunc::create([&ran, what] { ran.push_back(what); }); };
    layer->runAction(Sequence::create(DelayTime::create(2.5f), note("greeting")));
    layer->runAction(
        Sequence::create(DelayTime::create(1.f), note("step1"), DelayTime::create(1.f), note("step2")));
    widget->runAction(Sequence::create(DelayTime::create(3.f), note("widget")));

    // 1.5 s: after step1 at 1.0 s, but before step2 at 2.0 s and the greeting at 2.5 s, so the
    // stop has one finished and two pending call-backs to deal with.
    h.frames(90);
    EXPECT_EQ(ran, (std::vector<std::string>{"step1"}));
    layer->stopAllActions();
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    layer->runAction(Sequence::create(DelayTime::create(0.7f), note("ready")));
    // Runs to 6.5 s, past every time at which a cancelled call-back was due. "ready" comes at 1.5
    // + 0.7 = 2.2 s, ahead of the widget's 3.0 s, which fixes the order expected below.
    h.frames(300);
    // The widget's own actions are not the layer's.
    EXPECT_EQ(ran, (std::vector<std::string>{"step1", "ready", "widget"}));
}

TEST_F(ActionTest, RemovingANodeWithCleanupStopsTheRestOfItsSequence) {
    auto n = attached();
    std::weak_ptr<Node> weak = n;
    bool after = false;
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                  CallFunc::create([&] { after = true; })));
    // With this owner gone, RemoveSelf destroys the node while that node's own sequence is being
    // stepped. The step has to survive this and must not go on to the call-back.
    n.reset();  // the scene is the only owner now
    h.frames(10);
    EXPECT_FALSE(after);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, TaggedActionsCanBeFoundAndStopped) {
    auto n = attached();
    auto move = MoveBy::create(1.f, {100, 0});
    move->setTag(7);
    n->runAction(move);
    n->runAction(RotateBy::create(1.f, 90));
    // The very object that was handed over comes back, so runAction keeps the action itself and
    // not a copy.
    EXPECT_EQ(n->getActionByTag(7), move.get());
    EXPECT_EQ(n->getActionByTag(8), nullptr);
    h.frames(30);
    n->stopActionByTag(7);
    h.frames(30);
    // Half of the move was done when it was stopped, and that half stays. The untagged rotation
    // runs its full second undisturbed.
    expectAt(*n, {50, 0});
    EXPECT_FLOAT_EQ(n->getRotation(), 90.f);
}

// ---- changes from inside a step

TEST_F(ActionTest, ActionsStoppedOrDestroyedDuringAStepAreNeverSteppedAgain) {
    auto a = attached();
    auto b = attached();
    auto c = attached();
    auto d = attached();
    std::weak_ptr<Node> weakD = d;
    int bSteps = 0, cSteps = 0, dSteps = 0;
    // A loop around an instant action runs it once per step and does not spin within the frame, so
    // each counter equals the number of frames in which its node was stepped.
    auto counter = [](int& n) { return RepeatForever::create(CallFunc::create([&n] { ++n; })); };
    // Target order is the order of the first action: a, b, c, d. The others
    // run two frames; in the third, a's step comes first and ends them.
    a->runAction(Sequence::create(DelayTime::create(2.5f / 60.f), CallFunc::create([&] {
                                      b->stopAllActions();
                                      c->stopAction(c->getActionByTag(3));
                                      d->removeFromParent();  // its last owner besides `d`
                                      d.reset();
                                  })));
    b->runAction(counter(bSteps));
    auto cAction = counter(cSteps);
    cAction->setTag(3);
    c->runAction(cAction);
    d->runAction(counter(dSteps));

    // The delay of two and a half frames ends clearly inside the third, whatever the rounding. The
    // counters therefore stand at 2, and the five frames further down must leave their sum at 6.
    h.frames(3);
    EXPECT_EQ(bSteps, 2);
    EXPECT_EQ(cSteps, 2);
    EXPECT_EQ(dSteps, 2);
    EXPECT_TRUE(weakD.expired());
    h.frames(5);
    EXPECT_EQ(bSteps + cSteps + dSteps, 6);
}

TEST_F(ActionTest, StepMayStopItsOwnSequenceMidway) {
    auto n = attached();
    bool later = false;
    n->runAction(Sequence::create(CallFunc::create([&] { n->stopAllActions(); }),
                                  CallFunc::create([&] { later = true; })));
    // Both call-backs take no time and would normally run in the same step, so the sequence has to
    // notice the stop between its parts and not just at the next frame.
    h.frames(3);
    EXPECT_FALSE(later);
}

TEST_F(ActionTest, ActionsAddedDuringAStepStartOnTheNextFrame) {
    auto a = attached();
    auto b = attached();
    a->runAction(CallFunc::create([&] {
        a->runAction(MoveBy::create(1.f, {60, 0}));
        b->runAction(MoveBy::create(1.f, {60, 0}));
    }));
    // Moves that began in this same frame would already have carried the nodes 1 point. The 60
    // frames that follow are exactly the moves' length, so they must begin on the very next frame.
    h.frames(1);
    expectAt(*a, {0, 0});
    expectAt(*b, {0, 0});
    h.frames(60);
    expectAt(*a, {60, 0});
    expectAt(*b, {60, 0});
}

TEST_F(ActionTest, AStepThatGivesManyNodesActionsLeavesTheRestOfTheFrameInOrder) {
    // Enough new targets to move the manager's storage while a step runs.
    auto a = attached();
    auto b = attached();
    std::string order;
    std::vector<std::shared_ptr<Node>> added;
    int addedSteps = 0;
    // The call-back is itself a running action, and `a` still has a2 to step and `b` its own loop.
    // The manager therefore has to find its place again after its list of targets has grown by
    // 300.
    a->runAction(CallFunc::create([&] {
        order += "a1 ";
        for (int i = 0; i < 300; ++i) {
            added.push_back(attached());
            added.back()->runAction(RepeatForever::create(CallFunc::create([&] { ++addedSteps; })));
        }
        a->runAction(CallFunc::create([&] { order += "a-new "; }));
    }));
    a->runAction(RepeatForever::create(CallFunc::create([&] { order += "a2 "; })));
    b->runAction(RepeatForever::create(CallFunc::create([&] { order += "b "; })));
    h.frames(1);
    EXPECT_EQ(order, "a1 a2 b ");
    EXPECT_EQ(addedSteps, 0);
    // On the second frame a1 is finished, and a-new follows a2 because it was added to `a` later.
    // The 300 new nodes come after `b` and each take their first step.
    h.frames(1);
    EXPECT_EQ(order, "a1 a2 b a2 a-new b ");
    EXPECT_EQ(addedSteps, 300);
}

TEST_F(ActionTest, AStepThatDetachesItsNodeHoldsItsOtherActionsAtOnce) {
    auto n = attached();
    int later = 0;
    // Passing false detaches the node without cleaning up its actions, so the counter is held and
    // not cancelled. It must not run even in the frame of the detaching, although it comes next on
    // the same node.
    n->runAction(CallFunc::create([&] { n->removeFromParent(false); }));
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++later; })));
    h.frames(3);
    EXPECT_EQ(later, 0);
    scene->addChild(n);
    h.frames(2);
    EXPECT_EQ(later, 2);
}

TEST_F(ActionTest, TargetsStepInTheOrderTheyFirstGotAnAction) {
    auto first = attached();
    auto second = attached();
    std::string order;
    // `second` is the later child but gets its action first, so it is stepped first. Its second
    // action joins its own group instead of queueing behind `first`.
    second->runAction(CallFunc::create([&] { order += "second "; }));
    first->runAction(CallFunc::create([&] { order += "first "; }));
    second->runAction(CallFunc::create([&] { order += "second-again "; }));
    h.frames(1);
    EXPECT_EQ(order, "second second-again first ");
}

// ---- sequence timing

TEST_F(ActionTest, SequenceHandsLeftoverTimeToTheNextStep) {
    auto n = attached();
    std::vector<double> calls;
    // step() drives the scheduler directly, so the test keeps its own clock and sets it before
    // each step for the call-backs to record.
    double now = 0;
    auto mark = [&] { return CallFunc::create([&] { calls.push_back(now); }); };
    // The marks are due at 0.25 and 0.5 s and therefore run on the steps ending at 0.3 and 0.5. If
    // the second delay began only at 0.3 it would end at 0.55 and be marked at 0.6; handing on the
    // 0.05 s left over prevents that.
    n->runAction(Sequence::create(DelayTime::create(0.25f), mark(), DelayTime::create(0.25f), mark()));
    // The first step spends 0.05 s on the delay and the other 0.05 s on the move, which is half of
    // its 0.1 s and so 50 points.
    n->runAction(Sequence::create(DelayTime::create(0.05f), MoveBy::create(0.1f, {100, 0})));
    for (int k = 1; k <= 6; ++k) {
        now = k * 0.1;
        step(0.1f);
        // The move started half way through the first frame.
        if (k == 1) expectAt(*n, {50, 0});
    }
    expectAt(*n, {100, 0});
    // Instant steps run on the frame that crosses their boundary.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_DOUBLE_EQ(calls[0], 0.3);
    EXPECT_DOUBLE_EQ(calls[1], 0.5);
}

TEST_F(ActionTest, ZeroDurationSequenceCompletesInOneStep) {
    auto n = attached();
    int calls = 0;
    auto count = [&] { return CallFunc::create([&] { ++calls; }); };
    auto inner = Sequence::create(DelayTime::create(0.f), count());
    // The inner sequence adds one call between the outer two, making 3. Parts of no length must
    // not cost a frame each, even when nested, and the finished chain is gone after the same step.
    n->runAction(Sequence::create(count(), inner, DelayTime::create(0.f), count(), Hide::create()));
    h.frames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EasedZeroLengthFadeVanishesAtTheDelaysEnd) {
    // The splash's "wait, vanish at once, go on" chain.
    auto n = attached();
    double calledAt = -1;
    n->runAction(Sequence::create(DelayTime::create(2.5f), EaseBackIn::create(FadeOut::create(0.f)),
                                  CallFunc::create([&] { calledAt = h.time(); })));
    // 2.5 s is exactly 150 frames. One frame earlier the node is still fully opaque; on the 150th
    // the fade jumps to its end and the call-back follows in the same frame.
    h.frames(149);
    EXPECT_EQ(n->getOpacity(), 255);
    h.frames(1);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_NEAR(calledAt, 2.5, 1e-6);
}

// ---- loops

TEST_F(ActionTest, RepeatForeverDoesNotDriftOverAThousandRounds) {
    auto n = attached();
    int rounds = 0;
    // 0.123 s is not a whole number of frames: every round ends mid-frame.
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.123f), CallFunc::create([&] { ++rounds; }))));
    auto spinner = attached();
    spinner->runAction(RepeatForever::create(RotateBy::create(0.123f, 360.f)));
    // A round is 7.38 frames long, so 1000 rounds take 7380 frames. If the time left over at the
    // end of a round were dropped, each would cost 8 whole frames and only 922 rounds would fit.
    h.frames(7380 - 2);  // 122.97 s
    EXPECT_EQ(rounds, 999);
    h.frames(4);  // 123.03 s
    EXPECT_EQ(rounds, 1000);
    // 0.03 s into round 1001 of the spinner: 0.03 / 0.123 of a turn.
    const double expected = 360.0 * (7382.0 / 60.0 - 1000 * 0.123) / 0.123;
    // A frame per round lost would be 1000 frames off; this allows for the
    // float rounding of an angle near 360000 degrees.
    EXPECT_NEAR(std::fmod(spinner->getRotation(), 360.f), expected, 0.2);
}

TEST_F(ActionTest, RepeatRunsItsRoundsBackToBack) {
    auto n = attached();
    int calls = 0;
    n->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.25f, {10, 0}), CallFunc::create([&] { ++calls; })), 3));
    // Two rounds give 20 points, and 0.2 s of the third gives 0.2 / 0.25 * 10 = 8 more. At 0.9 s
    // all three rounds, 0.75 s in total, are over and the move stops at 30.
    step(0.1f, 7);  // 0.7 s: two rounds and 0.2 s of the third
    EXPECT_EQ(calls, 2);
    expectAt(*n, {28, 0});
    step(0.1f, 2);
    EXPECT_EQ(calls, 3);
    expectAt(*n, {30, 0});
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestPartAndItsReverseEndsTogether) {
    auto n = attached();
    auto spawn = Spawn::create(MoveBy::create(1.f, {100, 0}), ScaleBy::create(0.5f, 2.f));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    // reverse() returns a plain action, so it is cast back to a finite one to read its length. The
    // shorter scaling must not shorten the whole in either direction.
    auto reverse = std::dynamic_pointer_cast<FiniteTimeAction>(spawn->reverse());
    ASSERT_NE(reverse, nullptr);
    EXPECT_FLOAT_EQ(reverse->getDuration(), 1.f);
    bool done = false;
    n->runAction(Sequence::create(spawn, CallFunc::create([&] { done = true; })));
    // At 0.5 s the scaling is complete while the move is half way. The flag is set only after the
    // full second, because the sequence waits for the longest part.
    h.frames(30);
    expectAt(*n, {50, 0});
    EXPECT_FLOAT_EQ(n->getScale(), 2.f);
    h.frames(30);
    EXPECT_TRUE(done);
    expectAt(*n, {100, 0});
}

// ---- single actions

TEST_F(ActionTest, IntervalActionsPassTheirMidpointAndEndExactly) {
    // Each case sets up a fresh node, makes its action, and names the one value to read at half
    // time and at the end. The midpoint is checked within a tolerance, the end exactly.
    struct Case {
        const char* name;
        std::function<void(Node&)> prepare;
        std::function<ActionPtr()> make;
        std::function<float(const Node&)> read;
        float mid, end;
        // The fades widen this to 1, since opacity is a whole number: half way from 0 to 255 is
        // 127.5, which has to fall on one side or the other.
        float tolerance = 1e-3f;
    };
    const std::vector<Case> cases = {
        {"scale to", [](Node& n) { n.setScale(1.f); }, [] { return ScaleTo::create(1.f, 3.f); },
         [](const Node& n) { return n.getScaleX(); }, 2.f, 3.f},
        {"scale to y", [](Node& n) { n.setScale(1.f, 0.f); }, [] { return ScaleTo::create(1.f, 1.f, 1.f); },
         [](const Node& n) { return n.getScaleY(); }, 0.5f, 1.f},
        {"scale by", [](Node& n) { n.setScale(2.f, 1.f); }, [] { return ScaleBy::create(1.f, 2.f, 3.f); },
         [](const Node& n) { return n.getScaleX() + n.getScaleY(); }, 3.f + 2.f, 4.f + 3.f},
        {"rotate by", [](Node& n) { n.setRotation(10.f); }, [] { return RotateBy::create(1.f, -90.f); },
         [](const Node& n) { return n.getRotation(); }, -35.f, -80.f},
        {"fade to", [](Node& n) { n.setOpacity(255); }, [] { return FadeTo::create(1.f, 55); },
         [](const Node& n) { return float(n.getOpacity()); }, 155.f, 55.f, 1.f},
        {"fade in", [](Node& n) { n.setOpacity(0); }, [] { return FadeIn::create(1.f); },
         [](const Node& n) { return float(n.getOpacity()); }, 127.5f, 255.f, 1.f},
        {"fade out", [](Node& n) { n.setOpacity(255); }, [] { return FadeOut::create(1.f); },
         [](const Node& n) { return float(n.getOpacity()); }, 127.5f, 0.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = attached();
        c.prepare(*n);
        n->runAction(c.make());
        h.frames(30);
        EXPECT_NEAR(c.read(*n), c.mid, c.tolerance);
        h.frames(30);
        EXPECT_EQ(c.read(*n), c.end);
    }
}

// `mid` is the raw angle expected at half time, not folded into 0 to 360: going from 350 to 10
// passes 360, not 0.
struct TurnCase {
    float from, to, mid;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter in
// its messages, so it has to stay beside TurnCase.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.from << " -> " << c.to;
}

class RotateToTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotateToTurn, TakesTheShortWayAndLandsOnTheAngleAsked) {
    // The parameterised class does not build on ActionTest, so each case starts its own engine and
    // scene.
    test::Harness h;
    auto s = Scene::create();
    h.run(s);
    auto n = Node::create();
    s->addChild(n);
    const TurnCase c = GetParam();
    n->setRotation(c.from);
    n->runAction(RotateTo::create(1.f, c.to));
    h.frames(30);
    EXPECT_NEAR(n->getRotation(), c.mid, 1e-3f);
    h.frames(30);
    // The turn from 350 to 10 adds 20 degrees and would end at 370, yet the node must read 10, so
    // the final angle is set to the one asked for.
    EXPECT_FLOAT_EQ(n->getRotation(), c.to);
}

// The differences are folded to at most half a turn: 10 to 350 goes back 20 degrees through 0. A
// start beyond a full turn is reduced first, so 720 counts as 0 and the half-way angle to 90 is
// 45.
INSTANTIATE_TEST_SUITE_P(Angles, RotateToTurn,
                         ::testing::Values(TurnCase{0, 90, 45}, TurnCase{350, 10, 360}, TurnCase{10, 350, 0},
                                           TurnCase{0, -25, -12.5f}, TurnCase{-25, 25, 0},
                                           // Half a turn keeps its sign.
                                           TurnCase{0, 180, 90}, TurnCase{0, -180, -90},
                                           TurnCase{180, 360, 270}, TurnCase{-180, -360, -270},
                                           TurnCase{720, 90, 45}));

TEST_F(ActionTest, HalfTurnRotateLoopsTurnSteadilyOneWay) {
    // The result screen's rays: 0 -> 180 -> 360 clockwise, 0 -> -180 -> -360 the other way.
    auto cw = attached();
    auto ccw = attached();
    cw->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(6.f, 180), RotateTo::create(6.f, 360))));
    ccw->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(25.f, -180), RotateTo::create(25.f, -360))));
    auto turned = [](float before, float after) {
        // The remainder folds the difference into -180 to 180, so the jump where a loop starts
        // over does not count. From 360 to 0.5 the plain difference is -359.5, and the result is
        // 0.5.
        return std::remainder(after - before, 360.f);  // the visible change of angle
    };
    float a = cw->getRotation(), b = ccw->getRotation();
    // This is 60 s, against 12 s for a clockwise round and 50 s for the other. The steps follow
    // from 180 degrees in 6 s, or 0.5 a frame, and 180 in 25 s, or 0.12 a frame.
    for (int k = 0; k < 60 * 60; ++k) {  // past the ends of both loops' rounds
        h.frames(1);
        ASSERT_NEAR(turned(a, cw->getRotation()), 0.5f, 1e-3f) << "frame " << k;
        ASSERT_NEAR(turned(b, ccw->getRotation()), -0.12f, 1e-3f) << "frame " << k;
        a = cw->getRotation();
        b = ccw->getRotation();
    }
}

TEST_F(ActionTest, ShowHideAndCallFuncReverseToTheirOpposites) {
    auto n = attached();
    n->runAction(Sequence::create(Hide::create(), DelayTime::create(0.5f),
                                  std::dynamic_pointer_cast<FiniteTimeAction>(Hide::create()->reverse())));
    // The first frame hides the node and starts the delay of 30 frames. The reversed Hide then has
    // to show it within the 30 frames that follow.
    h.frames(1);
    EXPECT_FALSE(n->isVisible());
    h.frames(30);
    EXPECT_TRUE(n->isVisible());
}

// Needs no scene or harness. Bad arguments must be reported as a null pointer by create itself, so
// callers can test the result before running it.
TEST(ActionCreate, InvalidArgumentsGiveNull) {
    EXPECT_EQ(MoveBy::create(-1.f, {1, 1}), nullptr);
    EXPECT_EQ(DelayTime::create(std::nanf("")), nullptr);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeActionPtr>{}), nullptr);
    // One null part is enough to refuse the whole sequence, even when the other part is fine.
    EXPECT_EQ(Sequence::create(DelayTime::create(1.f), std::shared_ptr<DelayTime>()), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeActionPtr>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(Repeat::create(DelayTime::create(1.f), 0), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(CallFunc::create(nullptr), nullptr);
    // Undoing a scale by 0 would mean dividing by 0. The MoveTo below has no reverse because it
    // knows only its end point, not where it will start.
    EXPECT_EQ(ScaleBy::create(1.f, 0.f)->reverse(), nullptr);
    EXPECT_EQ(MoveTo::create(1.f, {})->reverse(), nullptr);
}

// ---- sprite-frame animation

class AnimateTest : public ActionTest {
protected:
    // Four 16-pixel frames side by side on one sheet.
    std::vector<SpriteFramePtr> strip() const {
        std::vector<SpriteFramePtr> frames;
        for (int k = 0; k < 4; ++k)
            frames.push_back(std::make_shared<SpriteFrame>(
                SpriteFrame{sheet, Rect(16.f * static_cast<float>(k), 0, 16, 16), "f" + std::to_string(k)}));
        return frames;
    }
    // Frame k starts at x = 16k, so dividing by 16 gives back its index. The full-sheet rectangle
    // also starts at 0 and would read as frame 0, which is why the loop test checks the size as
    // well.
    static int shown(const Sprite& s) { return static_cast<int>(s.getTextureRect().origin.x / 16.f); }

    TexturePtr sheet = std::make_shared<Texture>(64, 16, "sheet.png");
};

TEST_F(AnimateTest, ShowsEachFrameForItsDelayLoopsAndRestoresTheOriginal) {
    auto sprite = Sprite::createWithTexture(sheet, Rect(0, 0, 64, 16));
    scene->addChild(sprite);
    sprite->runAction(Animate::create(strip(), 0.1f, 2, true));
    // A frame delay of 0.1 s is 6 engine frames, so n = 5 still shows picture 0, n = 6 shows 1,
    // and n = 24 is back at 0 for the second loop. Two loops of four pictures end at n = 48, which
    // is left for the restore check.
    for (int n = 1; n < 48; ++n) {
        h.frames(1);
        ASSERT_EQ(shown(*sprite), (n / 6) % 4) << "frame " << n;
        ASSERT_EQ(sprite->getTextureRect().size, (Size{16, 16}));
    }
    h.frames(1);  // 0.8 s: done
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 16));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, ReverseRunsTheFramesBackwardsAndEndsOnTheLast) {
    auto sprite = Sprite::createWithTexture(sheet, Rect(0, 0, 64, 16));
    scene->addChild(sprite);
    auto forward = Animate::create(strip(), 0.1f);
    ASSERT_NE(forward, nullptr);
    EXPECT_FLOAT_EQ(forward->getDuration(), 0.4f);
    sprite->runAction(forward->reverse());
    std::vector<int> seen;
    for (int n = 0; n < 24; ++n) {
        h.frames(1);
        // Records a picture only when it changes, so the list holds the order of the pictures and
        // not one entry per frame.
        if (seen.empty() || seen.back() != shown(*sprite)) seen.push_back(shown(*sprite));
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(shown(*sprite), 0);  // no restore asked: the last frame stays
}

TEST_F(AnimateTest, TargetThatIsNotASpriteIsLeftAlone) {
    auto n = attached();
    bool after = false;
    n->runAction(Sequence::create(Animate::create(strip(), 0.1f), CallFunc::create([&] { after = true; })));
    // 24 frames are the animation's 0.4 s. On a node that is no sprite it shows nothing but still
    // takes its time and lets the sequence go on.
    h.frames(24);
    EXPECT_TRUE(after);
    EXPECT_EQ(Animate::create({}, 0.1f), nullptr);
    EXPECT_EQ(Animate::create(strip(), -0.1f), nullptr);
}

// ---- a game's own interval action

// Widens the node's content by a fixed amount, like a texture-rectangle wipe.
class WidenBy : public ActionInterval {
public:
    static std::shared_ptr<WidenBy> create(float duration, float amount) {
        auto a = std::make_shared<WidenBy>();
        if (!a->initWithDuration(duration)) return nullptr;
        a->amount_ = amount;
        return a;
    }
    // Builds a new action from the length and the amount alone. The recorded start width is left
    // out, so a copy taken after a run begins afresh.
    ActionPtr clone() const override { return create(duration_, amount_); }
    ActionPtr reverse() const override { return create(duration_, -amount_); }
    void startWithTarget(Node* target) override {
        // The base class goes first because it sets the target that update() works on.
        ActionInterval::startWithTarget(target);
        // Read when the action begins, not when it is created, so that a later part of a sequence
        // picks up the width the earlier part left.
        start_ = target->getContentSize().width;
    }
    void update(float t) override {
        // `t` runs from 0 to 1 and the width is computed from the start each time, so no rounding
        // adds up over the frames. The height is read back so that changes to it from elsewhere
        // are kept.
        target_->setContentSize({start_ + amount_ * t, target_->getContentSize().height});
    }

private:
    float amount_ = 0, start_ = 0;
};

TEST_F(ActionTest, CustomIntervalActionWorksInSequencesClonedAndReversed) {
    auto n = attached();
    n->setContentSize({0, 10});
    auto first = WidenBy::create(1.f, 40);
    // Each part starts where the previous left the width.
    n->runAction(Sequence::create(first, WidenBy::create(1.f, 60), WidenBy::create(1.f, 50)));
    // Half of the first part gives 20. The next 150 frames bring the total to 3 s, the length of
    // all three parts, and the width to 40 + 60 + 50 = 150.
    h.frames(30);
    EXPECT_NEAR(n->getContentSize().width, 20.f, 1e-3f);
    h.frames(150);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 150.f);

    // A clone is unstarted and independent of the original's run.
    auto copy = std::dynamic_pointer_cast<WidenBy>(first->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.f);
    auto other = attached();
    other->setContentSize({5, 5});
    auto back = std::dynamic_pointer_cast<FiniteTimeAction>(copy->reverse());
    ASSERT_NE(back, nullptr);
    // The copy takes the width from 5 to 45 in one second. The reversed one starts from 45 and
    // returns to 5, though it was made before either had run.
    other->runAction(Sequence::create(copy, back));
    h.frames(60);
    EXPECT_FLOAT_EQ(other->getContentSize().width, 45.f);
    h.frames(60);
    EXPECT_FLOAT_EQ(other->getContentSize().width, 5.f);

    // The whole sequence reverses too: last part first, each negated.
    auto seq = Sequence::create(WidenBy::create(1.f, 40), WidenBy::create(2.f, 60));
    auto rev = std::dynamic_pointer_cast<Sequence>(seq->reverse());
    ASSERT_NE(rev, nullptr);
    other->runAction(rev);
    // After 2 s the reversed 60 is complete: 5 - 60 = -55. Had the parts kept their order, the
    // width would be 5 - 40 - 30 = -65 here. The last second takes off the other 40.
    h.frames(120);
    EXPECT_FLOAT_EQ(other->getContentSize().width, -55.f);
    h.frames(60);
    EXPECT_FLOAT_EQ(other->getContentSize().width, -95.f);
}

// A game's own subclass of an engine action with its own step, and an
// interval action that decides for itself when it is done.
class CountedMoveBy : public MoveBy {
public:
    static std::shared_ptr<CountedMoveBy> create(float duration, Vec2 delta, int& steps) {
        auto a = std::make_shared<CountedMoveBy>();
        if (!a->initWithDuration(duration)) return nullptr;
        a->delta_ = delta;
        // Only the address of the caller's counter is kept, so the counter has to outlive the
        // action.
        a->steps_ = &steps;
        return a;
    }
    void step(float dt) override {
        // Counts, then hands over to the base step, which does the timing and the movement. The
        // count grows only if the sequence or loop calls this override and does not advance the
        // move in some other way.
        ++*steps_;
        MoveBy::step(dt);
    }

private:
    int* steps_ = nullptr;
};

// Moves 60 points a second for up to 10 s, but is done once its node is
// past x = 30 (30.5: clear of float error in whole frames).
class MoveUntilPast30 : public MoveBy {
public:
    static std::shared_ptr<MoveUntilPast30> create() {
        auto a = std::make_shared<MoveUntilPast30>();
        if (!a->initWithDuration(10.f)) return nullptr;
        a->delta_ = {600, 0};
        return a;
    }
    // The target is tested first because there is none before the action has started; until then
    // it simply counts as not done.
    bool isDone() const override { return target_ && target_->getPositionX() > 30.5f; }
};

TEST_F(ActionTest, AGamesOwnStepAndDoneTestAreHonouredAloneInSequencesAndInLoops) {
    auto alone = attached();
    alone->runAction(MoveUntilPast30::create());
    h.frames(30);  // a point a frame: past 30 on the 31st
    EXPECT_EQ(alone->getNumberOfRunningActions(), 1u);
    h.frames(1);
    EXPECT_EQ(alone->getNumberOfRunningActions(), 0u);
    const float stoppedAt = alone->getPositionX();
    h.frames(5);
    EXPECT_FLOAT_EQ(alone->getPositionX(), stoppedAt);

    auto looped = attached();
    int counted = 0;
    bool after = false;
    // The counted part ends at -40. The second moves a point a frame, reaches 30 after 70 frames
    // and is done at 31, after which the call-back and the zero-length jump run in the same frame.
    // With the jump of -100 the node stands at 31 - 100 = -69.
    looped->runAction(RepeatForever::create(Sequence::create(
        CountedMoveBy::create(0.5f, {-40, 0}, counted), MoveUntilPast30::create(),
        CallFunc::create([&] { after = true; }), MoveBy::create(0.f, {-100, 0}))));
    h.frames(30);  // the counted move: x = -40
    EXPECT_EQ(counted, 30);
    EXPECT_NEAR(looped->getPositionX(), -40.f, 1e-3f);
    EXPECT_FALSE(after);
    h.frames(70);  // from -40 to 30
    EXPECT_FALSE(after);
    h.frames(1);
    EXPECT_TRUE(after);
    // The new round's first step is counted although it moves nothing: the -69 below leaves no
    // room for any part of the counted move.
    EXPECT_EQ(counted, 31);  // the next round began on the same frame
    EXPECT_NEAR(looped->getPositionX(), -69.f, 1e-3f);
}

// ---- tearing down a large tree

TEST_F(ActionTest, RemovingALargeTreeReleasesItsActionsAndTimersAndTheRestRunOnInOrder) {
    // Survivors get their actions before, among and after the doomed nodes,
    // so they sit on both sides of the gaps the removal leaves.
    std::string order;
    // The letter added on each step makes `order` show both who ran and in which sequence. `name`
    // is kept as a pointer, which suits the literals passed in.
    auto survivor = [&](const char* name) {
        auto n = attached();
        n->runAction(RepeatForever::create(CallFunc::create([&order, name] { order += name; })));
        return n;
    };
    auto first = survivor("a");
    auto layer = Layer::create();
    scene->addChild(layer);
    // Every doomed action and timer holds a copy of this pointer, so the weak one expires only
    // when the last of those 6000 call-backs has been destroyed.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int doomedSteps = 0, doomedTicks = 0;
    std::shared_ptr<Node> middle;
    for (int i = 0; i < 3000; ++i) {
        auto n = Node::create();
        layer->addChild(n);
        n->runAction(RepeatForever::create(CallFunc::create([&doomedSteps, token] { ++doomedSteps; })));
        // An interval of 0 means once per frame, so one frame yields 3000 ticks. Each doomed node
        // thus has both an action and a timer to release.
        n->schedule([&doomedTicks, token](float) { ++doomedTicks; }, 0.f, "tick");
        if (i == 1500) middle = survivor("b");
    }
    // Drops the test's own copy; otherwise `watch` could not expire.
    token.reset();
    auto last = survivor("c");
    int lastTicks = 0;
    last->schedule([&lastTicks](float) { ++lastTicks; }, 0.f, "tick");

    h.frames(1);
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(doomedSteps, 3000);
    EXPECT_EQ(doomedTicks, 3000);

    layer->removeFromParent();
    // The scene gave up the layer on the line before, and this drops the last owner. The check
    // that follows comes before any further frame, so the release may not wait for the next step.
    layer.reset();
    EXPECT_TRUE(watch.expired()) << "the removed nodes' call-backs are released at once";
    order.clear();
    h.frames(2);
    EXPECT_EQ(order, "abcabc");
    EXPECT_EQ(doomedSteps, 3000);
    EXPECT_EQ(doomedTicks, 3000);
    // One tick from the first frame and two from the last pair: the surviving timer has neither
    // skipped nor doubled a frame.
    EXPECT_EQ(lastTicks, 3);
    EXPECT_TRUE(last->isScheduled("tick"));
    EXPECT_EQ(middle->getNumberOfRunningActions(), 1u);

    // Pausing still reaches the survivors behind the swept gaps.
    last->removeFromParent(false);
    // The last survivor was detached without cleanup, so this frame adds only "ab" to the order,
    // and its timer stays at 3 because timers pause along with actions.
    h.frames(1);
    EXPECT_EQ(order, "abcabcab");
    EXPECT_EQ(lastTicks, 3);
}

}  // namespace
