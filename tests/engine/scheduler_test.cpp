// Scheduler: timer cadence without drift, delays and repeats, the order of
// per-frame updates, changes made from inside call-backs, pausing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/scheduler.h"
#include "support/harness.h"

using engine::Scheduler;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Distinct addresses to stand for targets.
int targetA = 0, targetB = 0;

void run(Scheduler& s, int frames, float dt = kFrame) {
    for (int k = 0; k < frames; ++k) s.update(dt);
}

// One row of the cadence table: `frames` updates of `dt` seconds each must make a timer of
// `interval` seconds fire `expected` times.
struct Cadence {
    float interval;
    float dt;
    int frames;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Cadence; without it a failing row is printed as raw bytes.
void PrintTo(const Cadence& c, std::ostream* os) {
    *os << c.interval << " s timer, " << c.frames << " frames of " << c.dt << " s";
}

class TimerCadence : public ::testing::TestWithParam<Cadence> {};

TEST_P(TimerCadence, FiresOncePerIntervalWithoutDrift) {
    const Cadence c = GetParam();
    Scheduler s;
    int fired = 0;
    s.schedule([&](float) { ++fired; }, &targetA, c.interval, Scheduler::kRepeatForever, 0.f, false, "tick");
    run(s, c.frames, c.dt);
    EXPECT_EQ(fired, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Intervals, TimerCadence,
                         ::testing::Values(Cadence{1.0f, kFrame, 600, 10},    // 10 s
                                           Cadence{1.0f, kFrame, 3600, 60},   // 60 s
                                           Cadence{1.0f, kFrame, 599, 9},     // one frame short of 10 s
                                           Cadence{0.8f, kFrame, 600, 12},    // bubbles: 9.6 s of 10 s
                                           Cadence{4.0f, kFrame, 3600, 15},   // menu motion
                                           Cadence{0.1f, kFrame, 600, 100},   // six frames each
                                           Cadence{0.7f, kFrame, 4200, 100},  // 0.7f lies a hair under 0.7
                                           // 1/0.013 is not whole: restarting from zero on each firing
                                           // would lose 1 ms a second and fall a firing behind.
                                           Cadence{1.0f, 0.013f, 77010, 1001}));

// The same cadence through a layer in a running scene, where the engine's own frame loop drives
// the scheduler instead of direct update() calls.
TEST(Scheduler, LayerSelectorInTheFrameLoopFiresTenTimesInTenSeconds) {
    test::Harness h;
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    scene->addChild(layer);
    h.run(scene);
    int fired = 0;
    layer->schedule([&](float) { ++fired; }, 1.f, "countdown");
    h.advance(10.0);
    EXPECT_EQ(fired, 10);
    h.advance(50.0);
    EXPECT_EQ(fired, 60);
}

TEST(Scheduler, OneSecondTimerFiresOnTheFrameThatReachesEachSecond) {
    Scheduler s;
    std::vector<int> frames;
    int frame = 0;
    s.schedule([&](float) { frames.push_back(frame); }, &targetA, 1.f, Scheduler::kRepeatForever, 0.f, false,
               "k");
    // The call-back captures the loop variable by reference, so it records the number of the
    // update in progress. Counting from 1 makes frame 60 the one that completes the first second.
    for (frame = 1; frame <= 180; ++frame) s.update(kFrame);
    EXPECT_EQ(frames, (std::vector<int>{60, 120, 180}));
}

TEST(Scheduler, CallbackReceivesTimeSinceItsLastRun) {
    Scheduler s;
    std::vector<float> got;
    // Interval 0.5 s, two repeats, delay 1 s: runs are due at 1.0, 1.5 and 2.0 s. The 240 frames
    // last 4 s, long enough for a fourth run to show up if the repeat count were not kept.
    s.schedule([&](float e) { got.push_back(e); }, &targetA, 0.5f, 2, 1.f, false, "k");
    run(s, 240);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], 1.0f, 1e-4f);  // the delay
    EXPECT_NEAR(got[1], 0.5f, 1e-4f);
    EXPECT_NEAR(got[2], 0.5f, 1e-4f);
}

TEST(Scheduler, DelayRepeatAndOnceOnly) {
    Scheduler s;
    std::vector<double> withDelay, once, everyFrame;
    // Delay 0.5 s, then every 2 s, two repeats: three runs in all.
    s.schedule([&](float) { withDelay.push_back(s.totalTime()); }, &targetA, 2.f, 2, 0.5f, false, "delayed");
    // The repeat count excludes the first run: 0 means one run, and the 4 below means five. An
    // interval of 0 means a run on each frame.
    s.schedule([&](float) { once.push_back(s.totalTime()); }, &targetA, 0.f, 0, 1.25f, false, "once");
    s.schedule([&](float) { everyFrame.push_back(s.totalTime()); }, &targetB, 0.f, 4, 0.f, false, "frames");
    run(s, 600);

    ASSERT_EQ(withDelay.size(), 3u);
    EXPECT_NEAR(withDelay[0], 0.5, 1e-4);
    EXPECT_NEAR(withDelay[1], 2.5, 1e-4);
    EXPECT_NEAR(withDelay[2], 4.5, 1e-4);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 1.25, 1e-4);
    ASSERT_EQ(everyFrame.size(), 5u);
    // The fifth run sees five whole frames, so totalTime() already includes the current step when
    // the call-backs run.
    EXPECT_NEAR(everyFrame[4], 5 * kFrame, 1e-6);
    // A timer that has used up its repeats is removed by the scheduler itself, without an
    // unschedule call.
    EXPECT_FALSE(s.isScheduled("delayed", &targetA));
    EXPECT_FALSE(s.isScheduled("once", &targetA));
}

TEST(Scheduler, LongFrameFiresOnceAndDropsTheMissedIntervals) {
    Scheduler s;
    int fired = 0;
    s.schedule([&](float) { ++fired; }, &targetA, 1.f, Scheduler::kRepeatForever, 0.f, false, "k");
    // Three intervals have passed, but the timer fires once and keeps the remaining 0.5 s. Adding
    // 0.4 gives 0.9, still short; adding 0.1 reaches 1.0 and fires again.
    s.update(3.5f);
    EXPECT_EQ(fired, 1);
    s.update(0.4f);  // 0.5 s were left over after the whole missed seconds
    EXPECT_EQ(fired, 1);
    s.update(0.1f);
    EXPECT_EQ(fired, 2);
}

// Lower numbers run first and equal ones keep their scheduling order. The timer is scheduled
// before all the updates and still runs last, so the phases are separate and the order of these
// calls does not decide between them.
TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrderBeforeTimers) {
    Scheduler s;
    std::vector<std::string> order;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    s.schedule([&](float) { order.push_back("timer"); }, &t1, 0.f, Scheduler::kRepeatForever, 0.f, false,
               "k");
    s.scheduleUpdate([&](float) { order.push_back("p5-first"); }, &t1, 5, false);
    s.scheduleUpdate([&](float) { order.push_back("p-1"); }, &t2, -1, false);
    s.scheduleUpdate([&](float) { order.push_back("p5-second"); }, &t3, 5, false);
    s.scheduleUpdate([&](float) { order.push_back("actions"); }, &t4, INT_MIN, false);
    s.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"actions", "p-1", "p5-first", "p5-second", "timer"}));
}

// A per-frame update is identified by its target alone, with no key, so a target has at most one.
TEST(Scheduler, SecondUpdateOfATargetReplacesTheFirst) {
    Scheduler s;
    int first = 0, second = 0;
    s.scheduleUpdate([&](float) { ++first; }, &targetA, 0, false);
    s.scheduleUpdate([&](float) { ++second; }, &targetA, 0, false);
    run(s, 3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    s.unscheduleUpdate(&targetA);
    run(s, 3);
    EXPECT_EQ(second, 3);
}

TEST(Scheduler, CallbackMayUnscheduleItselfAndOthers) {
    Scheduler s;
    int self = 0, killer = 0, victim = 0, update = 0;
    s.schedule(
        [&](float) {
            // This removes the entry whose call-back is running, in the middle of the scheduler's
            // pass over its timers; the others due in that frame must still get their turn.
            if (++self == 3) s.unschedule("self", &targetA);
        },
        &targetA, 0.f, Scheduler::kRepeatForever, 0.f, false, "self");
    s.schedule(
        [&](float) {
            ++killer;
            // One call takes away both the timer and the per-frame update of targetB, which is why
            // `update` stops at 30 of the 120 frames. The killer goes on and fires at 0.5, 1.0,
            // 1.5 and 2.0 s.
            s.unscheduleAllForTarget(&targetB);
        },
        &targetA, 0.5f, Scheduler::kRepeatForever, 0.f, false, "killer");
    // Due in the same frame as the killer and later in the list: never runs.
    s.schedule([&](float) { ++victim; }, &targetB, 0.5f, Scheduler::kRepeatForever, 0.f, false, "victim");
    s.scheduleUpdate([&](float) { ++update; }, &targetB, 0, false);
    run(s, 120);
    EXPECT_EQ(self, 3);
    EXPECT_EQ(killer, 4);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(update, 30);  // frame 30 ran it before the timers; the killer removed it then
    EXPECT_FALSE(s.isScheduled("self", &targetA));
}

TEST(Scheduler, WhatIsScheduledInsideACallbackWaitsForTheNextFrame) {
    Scheduler s;
    int inner = 0, innerUpdate = 0;
    // Repeat 0 makes the outer timer run once, so the inner ones are scheduled only once. The
    // inner timer joins behind the one now running, so a pass that simply walked on to the end of
    // the list would reach it in the same frame.
    s.schedule(
        [&](float) {
            s.schedule([&](float) { ++inner; }, &targetB, 0.f, Scheduler::kRepeatForever, 0.f, false,
                       "inner");
            s.scheduleUpdate([&](float) { ++innerUpdate; }, &targetB, INT_MIN, false);
        },
        &targetA, 0.f, 0, 0.f, false, "outer");
    s.update(kFrame);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(innerUpdate, 0);
    s.update(kFrame);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(innerUpdate, 1);
}

// Scheduling under a key already in use replaces function, interval and elapsed time together. The
// first run at 1.0 s installs a 2 s timer, which then fires at 3.0 and 5.0 s; the next would be at
// 7.0 s, after the 5.5 s simulated here. The replacement happens while the old function is still
// running.
TEST(Scheduler, ReschedulingAKeyFromItsOwnCallbackRestartsItsTime) {
    Scheduler s;
    std::vector<double> times;
    s.schedule(
        [&](float) {
            times.push_back(s.totalTime());
            if (times.size() == 1)
                s.schedule([&](float) { times.push_back(s.totalTime()); }, &targetA, 2.f,
                           Scheduler::kRepeatForever, 0.f, false, "k");
        },
        &targetA, 1.f, Scheduler::kRepeatForever, 0.f, false, "k");
    run(s, 330);  // 5.5 s
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 1.0, 1e-4);
    EXPECT_NEAR(times[1], 3.0, 1e-4);
    EXPECT_NEAR(times[2], 5.0, 1e-4);
}

TEST(Scheduler, PausedTargetKeepsItsElapsedTimeUntilResumed) {
    Scheduler s;
    int a = 0, b = 0, updates = 0;
    s.schedule([&](float) { ++a; }, &targetA, 1.f, Scheduler::kRepeatForever, 0.f, false, "a");
    s.scheduleUpdate([&](float) { ++updates; }, &targetA, 0, false);
    s.schedule([&](float) { ++b; }, &targetB, 1.f, Scheduler::kRepeatForever, 0.f, false, "b");
    // 30 frames bring both timers to 0.5 s. During the 300 paused frames only b advances, to 5.5 s
    // in all, hence its five firings. After the resume, 29 frames take a to 59/60 s and one more
    // completes its second.
    run(s, 30);
    s.pauseTarget(&targetA);
    EXPECT_TRUE(s.isTargetPaused(&targetA));
    EXPECT_FALSE(s.isTargetPaused(&targetB));
    run(s, 300);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(b, 5);
    s.resumeTarget(&targetA);
    run(s, 29);
    EXPECT_EQ(a, 0);
    run(s, 1);  // half a second before the pause plus half after it
    EXPECT_EQ(a, 1);
}

// Three ways to be paused: scheduled before the pause, added to a paused target with the flag
// false, and added to a new target with the flag true. None may run until its target is resumed,
// and then each runs on all five frames.
TEST(Scheduler, NewTimerOfAPausedTargetStartsPaused) {
    Scheduler s;
    int old = 0, added = 0, fresh = 0;
    s.schedule([&](float) { ++old; }, &targetA, 0.f, Scheduler::kRepeatForever, 0.f, false, "old");
    s.pauseTarget(&targetA);
    // The target's state wins over the flag once it has something scheduled.
    s.schedule([&](float) { ++added; }, &targetA, 0.f, Scheduler::kRepeatForever, 0.f, false, "new");
    // A target with nothing scheduled takes the flag.
    s.schedule([&](float) { ++fresh; }, &targetB, 0.f, Scheduler::kRepeatForever, 0.f, true, "fresh");
    run(s, 5);
    EXPECT_EQ(old + added + fresh, 0);
    s.resumeTarget(&targetA);
    s.resumeTarget(&targetB);
    run(s, 5);
    EXPECT_EQ(old, 5);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(fresh, 5);
}

// Whether the node was already destroyed when its own call-back went on
// after dropping it (statics: the node's own memory may be gone).
bool g_dropperDestroyed = false;
// Copy of g_dropperDestroyed taken inside the call-back, right after the node leaves its parent;
// true would mean the destructor ran while the node's own method was still active.
bool g_destroyedInsideCallback = false;

// A node that removes itself from its parent, either from its per-frame update or from a timer;
// both ways end in dropSelf(), so they are judged by the same flags.
class Dropper : public engine::Node {
public:
    ~Dropper() override { g_dropperDestroyed = true; }
    void update(float) override { dropSelf(); }
    void dropSelf() {
        removeFromParent();  // the parent held the only reference
        // Only globals are touched after the removal. Reading a member here would itself depend on
        // the lifetime being tested.
        g_destroyedInsideCallback = g_dropperDestroyed;
    }
};

TEST(Scheduler, ANodeDroppedByItsOwnUpdateOrTimerLivesUntilTheCallBackReturns) {
    for (const bool byTimer : {false, true}) {
        SCOPED_TRACE(byTimer ? "timer" : "per-frame update");
        test::Harness h;
        auto scene = engine::Scene::create();
        auto node = engine::makeNode<Dropper>();
        // A plain pointer, so that the timer's lambda does not hold a reference of its own; a
        // captured shared pointer would keep the node alive and hide what is tested.
        Dropper* raw = node.get();
        if (byTimer)
            node->schedule([raw](float) { raw->dropSelf(); }, 0.5f, "drop");
        else
            node->scheduleUpdate();
        // Moving hands over the test's own reference. With a copy the node would outlive its
        // removal and the destructor would not run during advance().
        scene->addChild(std::move(node));
        h.run(scene);
        // The flags are global and still hold the results of the previous round, so they are
        // cleared before any frame of this one is judged.
        g_dropperDestroyed = g_destroyedInsideCallback = false;
        h.advance(1.0);
        // Both halves are needed: the node must be gone once the frames are over, so it is not
        // leaked, but not yet gone while its call-back was running.
        EXPECT_TRUE(g_dropperDestroyed);
        EXPECT_FALSE(g_destroyedInsideCallback);
    }
}

}  // namespace
