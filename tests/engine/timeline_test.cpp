// Timeline animations: the node tree at rest, playing once or looping,
// keyed values under their named eases, stepped pictures and visibility,
// and missing or malformed files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/plist.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "scratch.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// The shared picture of a timeline file. The expected numbers below rest on its 60 frames at 60
// frames a second, so that half a second is frame 30, and on its nodes mascot, body, shadow, eyes
// and spark.
constexpr const char* kWave = "widgets/wave.csb";

// Depth first, the root itself included, and the first match wins. A null root gives null, so the
// result of a get() can go straight in. The pointer is borrowed from the tree and is good only
// while the tree lives.
Node* find(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (const auto& c : root->getChildren())
        if (Node* n = find(c.get(), name)) return n;
    return nullptr;
}

// The splash's way: the node and its timeline from the same file, the
// timeline run on the node and played from frame 0.
struct Playing {
    // Declared first and so destroyed last, after the action that ran in it.
    Harness h;
    // Borrowed: once the constructor's own pointer goes, the scene running in the harness is what
    // keeps the node alive.
    Node* root = nullptr;
    std::shared_ptr<TimelineAction> action;

    // The file is read twice, once for the nodes and once for the tracks; the two meet only when
    // the action is run on the root and finds its nodes by name. `from` is the first frame and,
    // when looping, also the frame each round returns to.
    explicit Playing(const std::string& path = kWave, bool loop = false, int from = 0) {
        auto node = Timeline::createNode(path);
        root = node.get();
        lmtest::runWith(h, node);
        action = Timeline::createTimeline(path);
        root->runAction(action);
        action->gotoFrameAndPlay(from, loop);
    }
    Node* node(const std::string& name) { return find(root, name); }
};

// The ease shapes the stretch from this key to the next one, so on the last key of a track it has
// nothing to shape.
Value key(int frame, Value value, const std::string& ease = "") {
    ValueMap k{{"frame", frame}, {"value", std::move(value)}};
    // An empty ease leaves the entry out altogether, which is how the default is reached; it does
    // not write an empty name.
    if (!ease.empty()) k["ease"] = ease;
    return k;
}

// A one-node timeline: `property` of node "n" keyed as given; 60 fps, 60 frames.
std::string oneTrack(const std::string& property, ValueArray keys) {
    ValueMap doc{{"format", "lm-timeline-1"}, {"fps", 60}, {"duration", 60}};
    doc["nodes"] = ValueArray{ValueMap{{"name", "n"}}};
    doc["tracks"] = ValueArray{ValueMap{{"node", "n"}, {"property", property}, {"keys", std::move(keys)}}};
    return writePlist(doc);
}

}  // namespace

// No action runs here, so these are the values createNode sets by itself, before a track can touch
// them. Mascot is the only child of the root, shadow and body hang under mascot, and eyes under
// body.
TEST(Timeline, BuildsTheNodeTreeAtRest) {
    Harness h;
    auto root = Timeline::createNode(kWave);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getContentSize(), Size(120, 80));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    ASSERT_EQ(root->getChildrenCount(), 1u);

    Node* mascot = find(root.get(), "mascot");
    ASSERT_TRUE(mascot);
    EXPECT_EQ(mascot->getParent(), root.get());
    EXPECT_EQ(mascot->getPosition(), Vec2(60, 40));
    EXPECT_EQ(dynamic_cast<Sprite*>(mascot), nullptr) << "no image: a plain node";

    auto* body = dynamic_cast<Sprite*>(find(root.get(), "body"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getParent(), mascot);
    EXPECT_EQ(body->picturePath(), "widgets/red40x20.png");
    EXPECT_EQ(body->getContentSize(), Size(40, 20));
    EXPECT_EQ(body->getLocalZOrder(), 1);

    Node* shadow = find(root.get(), "shadow");
    ASSERT_TRUE(shadow);
    EXPECT_EQ(mascot->getChildren().front().get(), shadow) << "z -1 draws first";
    EXPECT_FLOAT_EQ(shadow->getScaleY(), 0.2f);
    EXPECT_FLOAT_EQ(shadow->getScaleX(), 1.f);
    EXPECT_EQ(shadow->getOpacity(), 128);
    EXPECT_EQ(shadow->getPosition(), Vec2(0, -30));

    Node* eyes = find(root.get(), "eyes");
    ASSERT_TRUE(eyes);
    EXPECT_EQ(eyes->getParent(), body);
    EXPECT_EQ(eyes->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 0.5f)) << "the format's default anchor";
    EXPECT_FALSE(find(root.get(), "spark")->isVisible());
    EXPECT_TRUE(lmtest::warnings(h).empty());
}

// At 60 frames a second the first half second ends on frame 30 and the second on frame 60, where
// playing stops. Two more seconds must change nothing: the frame stays 60 and the nodes keep the
// values of that frame.
TEST(Timeline, PlayedOnceStopsOnItsLastFrame) {
    Playing t;
    EXPECT_TRUE(t.action->isPlaying());
    EXPECT_EQ(t.action->getDuration(), 60);
    t.h.advance(0.5);
    EXPECT_EQ(t.action->getCurrentFrame(), 30);
    EXPECT_NEAR(t.node("mascot")->getPositionY(), 80.f, 1e-3f);
    EXPECT_NEAR(t.node("mascot")->getRotation(), 180.f, 1e-2f);
    t.h.advance(0.5);
    EXPECT_FALSE(t.action->isPlaying());
    EXPECT_EQ(t.action->getCurrentFrame(), 60);
    t.h.advance(2.0);
    EXPECT_FALSE(t.action->isPlaying());
    EXPECT_EQ(t.action->getCurrentFrame(), 60);
    EXPECT_NEAR(t.node("mascot")->getPositionY(), 40.f, 1e-3f);
    // A full turn stays 360 as keyed; it is not brought back to 0.
    EXPECT_NEAR(t.node("mascot")->getRotation(), 360.f, 1e-3f);
    EXPECT_EQ(t.root->getNumberOfRunningActions(), 1u) << "kept, so that it can be played again";

    // A goto wakes the finished action without running it on the node again: 30 plus a quarter
    // second of 15 frames is 45.
    t.action->gotoFrameAndPlay(30, false);
    t.h.advance(0.25);
    EXPECT_TRUE(t.action->isPlaying());
    EXPECT_EQ(t.action->getCurrentFrame(), 45);
}

// The expected frame is from + frames mod (60 - from). From 0, 75 frames leave 15, and exactly 60
// already read as frame 0, not 60. From 20 a round is 40 frames, so 50 and 130 both leave 10 and
// end on frame 30, never on a frame before 20.
TEST(Timeline, LoopingWrapsBackToTheStartFrame) {
    struct Case {
        int from;
        int frames;
        int expected;
    } cases[] = {
        {0, 75, 15},
        {0, 60, 0},
        {20, 50, 30},   // 20..60 is 40 frames long
        {20, 130, 30},  // three rounds and a quarter
    };
    for (const auto& c : cases) {
        Playing t(kWave, true, c.from);
        t.h.frames(c.frames);
        EXPECT_TRUE(t.action->isPlaying());
        EXPECT_EQ(t.action->getCurrentFrame(), c.expected) << "from " << c.from << " after " << c.frames;
    }
}

// Each ease is worked out here from its formula, apart from the engine's own code. A quarter of
// the way along, sineIn gives about 7.61, sineOut 38.27, sineInOut 14.64 and backOut 81.74, while
// step holds 0 until the next key. The values lie far enough apart that a mix-up of two eases
// shows, save for the two linear cases, which are meant to agree.
TEST(Timeline, KeyedValuesFollowTheEaseOfTheKeyBefore) {
    lmtest::ScratchDir dir;
    const float q = 0.25f;  // frame 10 of 0..40
    const float halfPi = std::numbers::pi_v<float> / 2.f;
    const float back = -0.75f;  // q - 1
    struct Case {
        const char* ease;
        float expected;  // x at frame 10, going 0 -> 100 over frames 0..40
    } cases[] = {
        {"", 25.f},  // linear by default
        {"linear", 25.f},
        {"sineIn", 100.f * (1.f - std::cos(q * halfPi))},
        {"sineOut", 100.f * std::sin(q * halfPi)},
        {"sineInOut", 100.f * 0.5f * (1.f - std::cos(q * 2.f * halfPi))},
        {"backOut", 100.f * (back * back * (2.70158f * back + 1.70158f) + 1.f)},
        {"step", 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ease);
        // A file of its own for each ease, so that no case can read the keys of another.
        const std::string path =
            dir.put(std::string("ease_") + c.ease + ".csb", oneTrack("x", {key(0, 0.0, c.ease), key(40, 100.0)}));
        Playing t(path);
        // Paused, so the frame run next starts the action without carrying it past frame 10. The
        // gotos to 40 and 55 come after that start and are read without another frame.
        t.action->gotoFrameAndPause(10);
        t.h.frames(1);
        EXPECT_NEAR(t.node("n")->getPositionX(), c.expected, 1e-2f);
        t.action->gotoFrameAndPause(40);
        EXPECT_NEAR(t.node("n")->getPositionX(), 100.f, 1e-4f);
        t.action->gotoFrameAndPause(55);
        EXPECT_NEAR(t.node("n")->getPositionX(), 100.f, 1e-4f) << "after the last key: the last value";
    }

    // Before the first key: its value.
    const std::string late = dir.put("late.csb", oneTrack("opacity", {key(20, 50.0), key(30, 250.0)}));
    // Played from frame 0. After one frame the action is still short of the key at 20 and shows
    // that key's 50, not the node's opacity at rest. Frame 25 is halfway between the keys: 50 +
    // 200 * 5 / 10 = 150.
    Playing t(late);
    t.h.frames(1);
    EXPECT_EQ(t.node("n")->getOpacity(), 50);
    t.h.frames(24);  // frame 25
    EXPECT_EQ(t.node("n")->getOpacity(), 150);
}

// Pictures and visibility cannot be blended, so they change on the frame of a key and hold until
// the next. The pairs 29 and 30, 44 and 45, 49 and 50 stand on either side of a change, which
// would catch one that comes a frame early or late. Body's opacity is read along with them as a
// value that does blend.
TEST(Timeline, PicturesAndVisibilityStep) {
    Playing t;
    auto* eyes = dynamic_cast<Sprite*>(t.node("eyes"));
    Node* spark = t.node("spark");
    ASSERT_TRUE(eyes && spark);
    t.h.frames(1);  // started: from now on a goto shows at once
    struct Expect {
        int frame;
        const char* picture;
        bool sparkVisible;
        int bodyOpacity;
    } expects[] = {
        {5, "widgets/dot8.png", false, 128},
        {29, "widgets/dot8.png", false, 255},
        {30, "widgets/dot8.png", true, 255},
        {44, "widgets/dot8.png", true, 255},
        {45, "widgets/dot8.png", false, 255},
        {49, "widgets/dot8.png", false, 255},
        {50, "widgets/disabled40x20.png", false, 255},
        {55, "widgets/dot8.png", false, 255},
    };
    for (const auto& e : expects) {
        t.action->gotoFrameAndPause(e.frame);
        EXPECT_EQ(eyes->picturePath(), e.picture) << "frame " << e.frame;
        EXPECT_EQ(spark->isVisible(), e.sparkVisible) << "frame " << e.frame;
        EXPECT_EQ(t.node("body")->getOpacity(), e.bodyOpacity) << "frame " << e.frame;
    }
    // The loop ended on frame 55 with the dot showing, so this goto runs backwards and has to
    // bring the other picture in again, its size included.
    t.action->gotoFrameAndPause(52);
    EXPECT_EQ(eyes->getContentSize(), Size(40, 20)) << "a new picture brings its size";
}

// A second would be 60 frames, enough to reach the end from frame 30 if the pause did not hold.
TEST(Timeline, PausedOnAFrameItStandsStill) {
    Playing t;
    t.action->gotoFrameAndPause(30);
    EXPECT_FALSE(t.action->isPlaying());
    t.h.advance(1.0);
    EXPECT_EQ(t.action->getCurrentFrame(), 30);
    EXPECT_NEAR(t.node("mascot")->getPositionY(), 80.f, 1e-3f);
}

// The tree is built by hand with mascot alone, so the tracks of the other nodes find nothing under
// the target. They must not keep mascot's own track from moving it to 80.
TEST(Timeline, TracksWhoseNodeIsNotUnderTheTargetAreSkipped) {
    Harness h;
    auto tree = Node::create();
    auto mascot = Node::create();
    mascot->setName("mascot");
    tree->addChild(mascot);
    lmtest::runWith(h, tree);
    auto action = Timeline::createTimeline(kWave);
    tree->runAction(action);
    action->gotoFrameAndPlay(0, false);
    h.advance(0.5);
    EXPECT_NEAR(mascot->getPositionY(), 80.f, 1e-3f);
}

// Neither call returns null, so a caller can add the node and run the action without checking.
// With a duration of 0 the action has nothing to play and is no longer playing once time has
// passed. Both calls ask for the same path, yet only one warning is logged.
TEST(Timeline, AMissingFileGivesAnEmptyNodeAndAnActionThatDoesNothing) {
    Harness h;
    auto node = Timeline::createNode("widgets/no_such.csb");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    auto action = Timeline::createTimeline("widgets/no_such.csb");
    ASSERT_TRUE(action);
    lmtest::runWith(h, node);
    node->runAction(action);
    action->gotoFrameAndPlay(0, false);
    h.advance(0.5);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getDuration(), 0);
    const auto w = lmtest::warnings(h);
    ASSERT_EQ(w.size(), 1u) << "one warning per missing path";
    EXPECT_TRUE(lmtest::contains(w[0], "widgets/no_such.csb"));
}

// Nodes n1 ... nN, each the parent of the next.
ValueArray chain(int count) {
    ValueArray nodes;
    // Parents are written before their children because a parent named ahead of its own entry is
    // refused, as the parent.csb case below shows. Counting from 1 makes the number in a name its
    // depth.
    for (int i = 1; i <= count; ++i) {
        ValueMap def{{"name", "n" + std::to_string(i)}};
        if (i > 1) def["parent"] = "n" + std::to_string(i - 1);
        nodes.emplace_back(std::move(def));
    }
    return nodes;
}

// One bad part refuses the whole file. In prop.csb the node is fine and only the track is wrong,
// yet createNode must give an empty node, so that no half-built tree is shown without its
// animation.
TEST(Timeline, AMalformedFileIsRefusedWithAWarningNamingItAndTheProblem) {
    lmtest::ScratchDir dir;
    auto doc = [](ValueArray nodes, ValueArray tracks, const std::string& format = "lm-timeline-1") {
        return writePlist(ValueMap{{"format", format}, {"duration", 10}, {"nodes", std::move(nodes)},
                                   {"tracks", std::move(tracks)}});
    };
    const Value n = ValueMap{{"name", "n"}};
    auto track = [](const std::string& node, const std::string& prop, ValueArray keys) {
        return Value(ValueMap{{"node", node}, {"property", prop}, {"keys", std::move(keys)}});
    };
    // `problem` is text the warning must contain; an empty one is found in any line, so text.csb
    // checks the file name only. With a duration of 10, frame 11 is the first past the end. The
    // wide numbers test reading before narrowing: 2^32 cut to 32 bits would be 0, a valid frame,
    // and 2^40 would be 0 as well.
    struct Case {
        const char* file;
        std::string text;
        const char* problem;
    } cases[] = {
        {"atlas.csb", doc({n}, {}, "lm-atlas-1"), "format"},
        {"prop.csb", doc({n}, {track("n", "colour", {key(0, 1.0)})}), "colour"},
        {"order.csb", doc({n}, {track("n", "x", {key(10, 1.0), key(5, 2.0)})}), "order"},
        {"ease.csb", doc({n}, {track("n", "x", {key(0, 1.0, "bounce"), key(5, 2.0)})}), "bounce"},
        {"who.csb", doc({n}, {track("m", "x", {key(0, 1.0)})}), "\"m\""},
        {"twice.csb", doc({n, n}, {}), "twice"},
        {"parent.csb",
         doc({ValueMap{{"name", "child"}, {"parent", "later"}}, ValueMap{{"name", "later"}}}, {}), "later"},
        {"number.csb", doc({n}, {track("n", "x", {key(0, "left")})}), "number"},
        {"text.csb", "a timeline", ""},
        // Frames at the ends of 32 bits overflowed the player's arithmetic.
        {"lowest.csb", doc({n}, {track("n", "x", {key(std::numeric_limits<int>::min(), 1.0), key(5, 2.0)})}),
         "-2147483648"},
        {"highest.csb", doc({n}, {track("n", "x", {key(0, 1.0), key(std::numeric_limits<int>::max(), 2.0)})}),
         "2147483647"},
        {"past_end.csb", doc({n}, {track("n", "x", {key(0, 1.0), key(11, 2.0)})}), "0 ... 10"},
        {"wide_frame.csb",
         doc({n}, {track("n", "x", {ValueMap{{"frame", int64_t{1} << 32}, {"value", 1.0}}})}), "4294967296"},
        // 2^32 + 60 once read as 60.
        {"wide_fps.csb",
         writePlist(ValueMap{{"format", "lm-timeline-1"}, {"fps", (int64_t{1} << 32) + 60}, {"duration", 10}}),
         "32 bits"},
        {"wide_duration.csb",
         writePlist(ValueMap{{"format", "lm-timeline-1"}, {"duration", int64_t{1} << 40}}), "32 bits"},
        {"chain.csb", doc(chain(65), {}), "\"n65\" lies deeper than 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh harness for each case, so that the warnings counted below are this file's alone.
        Harness h;
        const std::string path = dir.put(c.file, c.text);
        auto node = Timeline::createNode(path);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        auto action = Timeline::createTimeline(path);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->getDuration(), 0);
        const auto w = lmtest::warnings(h);
        ASSERT_EQ(w.size(), 2u);  // once per load
        EXPECT_TRUE(lmtest::contains(w[0], c.file));
        EXPECT_TRUE(lmtest::contains(w[0], c.problem)) << w[0];
    }
}

// The other side of the limit: 64 nodes in a row load where 65 are refused above. The file has no
// fps, duration or tracks, and createNode takes that without a warning.
TEST(Timeline, AChainAtTheDepthLimitStillLoads) {
    lmtest::ScratchDir dir;
    Harness h;
    const std::string path =
        dir.put("deep.csb", writePlist(ValueMap{{"format", "lm-timeline-1"}, {"nodes", chain(64)}}));
    auto node = Timeline::createNode(path);
    EXPECT_TRUE(find(node.get(), "n64"));
    EXPECT_TRUE(lmtest::warnings(h).empty());
}
