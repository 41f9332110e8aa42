// Scene-graph nodes: drawing order, cascading opacity and colour, geometry,
// lookup, running state, and what happens to actions and schedules around
// attach, detach and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "support/harness.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// Records its draws: name, and the opacity and colour it was told to draw with.
struct DrawLog {
    // The three lists run in parallel: one draw appends one entry to each, so the same index in
    // all of them speaks of the same node.
    std::vector<std::string> order;
    std::vector<uint8_t> opacity;
    std::vector<Color3B> color;
};

class Probe : public Node {
public:
    static std::shared_ptr<Probe> make(DrawLog* log, const std::string& name) {
        auto p = makeNode<Probe>();
        p->log_ = log;
        p->setName(name);
        return p;
    }
    // The context's opacity and colour already include this node's own share when draw runs: in
    // the cascade test a root with opacity 128, visited with 255, logs 128 and not 255. A probe
    // without a log draws nothing.
    void draw(const DrawContext& ctx) override {
        if (!log_) return;
        log_->order.push_back(getName());
        log_->opacity.push_back(ctx.parentOpacity);
        log_->color.push_back(ctx.parentColor);
    }

private:
    // Not owned. The log must outlive any drawing of the probe, so the tests declare it before the
    // nodes.
    DrawLog* log_ = nullptr;
};

// Starts from the identity transform, full opacity and white, the neutral values for multiplying,
// so whatever a probe logs comes from the tree under test alone.
void drawTree(Harness& h, Node& root) {
    root.visit(DrawContext{h.engine().renderer(), AffineTransform::identity(), 255, Color3B::WHITE});
}

std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> out;
    for (const auto& c : n.getChildren()) out.push_back(c->getName());
    return out;
}


}  // namespace

TEST(NodeDrawingOrder, EqualZKeepsOrderOfAddingAndNegativeZDrawsBeneathTheParent) {
    Harness h;
    DrawLog log;
    auto root = Probe::make(&log, "root");
    root->addChild(Probe::make(&log, "a"), 0);
    root->addChild(Probe::make(&log, "b"), -1);
    root->addChild(Probe::make(&log, "c"), 0);
    root->addChild(Probe::make(&log, "d"), 2);
    root->addChild(Probe::make(&log, "e"), -1);
    root->addChild(Probe::make(&log, "f"), 0);

    // Children are kept sorted by z, with ties in order of arrival: b and e at -1, then a, c and f
    // at 0, then d at 2. The parent is not in this list; its own draw falls between the negative
    // children and the rest.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));
    drawTree(h, *root);
    EXPECT_EQ(log.order, (std::vector<std::string>{"b", "e", "root", "a", "c", "f", "d"}));

    // Moving a child to an occupied z puts it among equals by its first arrival, not last.
    root->getChildByName("d")->setLocalZOrder(0);
    // With d at 0 and a at -1, the ties are settled by first arrival again: a came before b and e,
    // so it leads the -1 group, and d lands between c and f.
    root->getChildByName("a")->setLocalZOrder(-1);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"a", "b", "e", "c", "d", "f"}));
}

TEST(NodeDrawingOrder, InvisibleNodeHidesItsSubtree) {
    Harness h;
    DrawLog log;
    auto root = Probe::make(&log, "root");
    auto hidden = Probe::make(&log, "hidden");
    hidden->addChild(Probe::make(&log, "inside"));
    hidden->setVisible(false);
    root->addChild(hidden);
    root->addChild(Probe::make(&log, "shown"));
    drawTree(h, *root);
    EXPECT_EQ(log.order, (std::vector<std::string>{"root", "shown"}));
    // The two queries differ on purpose: isVisible reads the node's own flag, which nobody changed
    // here, while isVisibleOnScreen also depends on the ancestors, and the parent is hidden.
    EXPECT_FALSE(hidden->getChildByName("inside")->isVisibleOnScreen());
    EXPECT_TRUE(hidden->getChildByName("inside")->isVisible());
}

TEST(NodeCascade, OpacityAndColourMultiplyDownTheTree) {
    Harness h;
    DrawLog log;
    auto root = Probe::make(&log, "root");
    auto mid = Probe::make(&log, "mid");
    auto leaf = Probe::make(&log, "leaf");
    root->setOpacity(128);
    root->setColor({255, 0, 128});
    mid->setOpacity(128);
    leaf->setColor({128, 255, 255});
    mid->addChild(leaf);
    root->addChild(mid);

    // 128 * 128 / 255 is 64.25, which comes out as 64; the leaf's own 255 leaves that unchanged.
    // getOpacity still gives the value set on the node itself, without the ancestors.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getOpacity(), 255);
    drawTree(h, *root);
    ASSERT_EQ(log.order, (std::vector<std::string>{"root", "mid", "leaf"}));
    EXPECT_EQ(log.opacity, (std::vector<uint8_t>{128, 64, 64}));
    // mid has no colour of its own and passes the root's on. The leaf multiplies per channel: 255
    // * 128 / 255 = 128 for red, 0 for green whatever the leaf asks for, and 128 * 255 / 255 = 128
    // for blue.
    EXPECT_EQ(log.color[1], (Color3B{255, 0, 128}));
    EXPECT_EQ(log.color[2], (Color3B{128, 0, 128}));
}

TEST(NodeCascade, DimmingColourLayerDoesNotDimWhatIsOnIt) {
    Harness h;
    DrawLog log;
    auto dim = LayerColor::create(Color4B{0, 0, 0, 100});
    ASSERT_TRUE(dim);
    // No size was given to create, so the layer takes the director's visible size.
    EXPECT_EQ(dim->getContentSize(), h.director().getVisibleSize());
    auto box = Probe::make(&log, "box");
    dim->addChild(box);
    // The alpha of 100 belongs to the layer's own rectangle. If it cascaded like a node's opacity,
    // a dialog placed on a dimming layer would fade with the background.
    EXPECT_EQ(box->getDisplayedOpacity(), 255);
    drawTree(h, *dim);
    // Only probes write to the log, so the layer's own drawing leaves no entry and the box is the
    // single one.
    ASSERT_EQ(log.order.size(), 1u);
    EXPECT_EQ(log.opacity[0], 255);
    EXPECT_EQ(log.color[0], Color3B::WHITE);
}

struct BoxCase {
    // Shown in failure messages. These texts hold spaces and commas, which GoogleTest does not
    // accept in test names, so the names are built from the case's index instead.
    const char* what;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    // In world coordinates, after the parent's scale and shift have been applied to the node's
    // box.
    Rect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BoxCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

class NodeWorldBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NodeWorldBox, CoversTheTransformedContent) {
    Harness h;
    const BoxCase& c = GetParam();
    // Under a parent that doubles and shifts, so that the whole chain counts.
    auto parent = Node::create();
    // The parent maps a point p to 2p + (10, 20). In the first case the corner (5, 5) becomes (20,
    // 30), and the 10 x 20 content becomes 20 x 40.
    parent->setPosition(10.f, 20.f);
    parent->setScale(2.f);
    auto n = Node::create();
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    parent->addChild(n);
    const Rect r = n->getWorldBoundingBox();
    EXPECT_NEAR(r.minX(), c.expected.minX(), 1e-3) << c.what;
    EXPECT_NEAR(r.minY(), c.expected.minY(), 1e-3) << c.what;
    EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3) << c.what;
    EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3) << c.what;
}

// The boxes are worked out in the parent's space and then doubled and shifted. Quarter turn: 20 x
// 10 around (50, 50) has its corner at (40, 45), giving (90, 110) and 40 x 20. Eighth turn: a side
// of 10 has a diagonal of 14.1421, doubled to 28.2843 around the centre (110, 120). Scale comes
// before rotation: 30 x 10 turned is 10 x 30, with its corner at (45, 35). The mirrored box
// reaches from x = 40 to 50, to the left of its anchor, and its size stays positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeWorldBox,
    ::testing::Values(
        BoxCase{"plain, anchor at origin", {5, 5}, {0, 0}, {10, 20}, 1, 1, 0, {20, 30, 20, 40}},
        BoxCase{"centred anchor", {50, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, {100, 100, 20, 40}},
        BoxCase{"quarter turn swaps the sides", {50, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 90, {90, 110, 40, 20}},
        BoxCase{"eighth turn grows the box", {50, 50}, {0.5f, 0.5f}, {10, 10}, 1, 1, 45,
                {110 - 14.1421f, 120 - 14.1421f, 28.2843f, 28.2843f}},
        BoxCase{"non-uniform scale then a turn", {50, 50}, {0.5f, 0.5f}, {10, 10}, 3, 1, 90,
                {100, 90, 20, 60}},
        BoxCase{"negative scale mirrors in place", {50, 50}, {0, 0}, {10, 10}, -1, 1, 0, {90, 120, 20, 20}}),
    [](const ::testing::TestParamInfo<BoxCase>& param) { return "Case" + std::to_string(param.index); });

TEST(NodeGeometry, PositiveRotationTurnsClockwise) {
    Harness h;
    auto n = Node::create();
    // The centre sits at (200, 100), and the local point (100, 25) lies 50 to the right of it. A
    // clockwise quarter turn carries that point 50 straight down, to (200, 50); a
    // counter-clockwise one would give y = 150.
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    n->setRotation(90);
    // The middle of the right edge ends up below the centre (y is up).
    const Vec2 p = n->convertToWorldSpace({100, 25});
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    const Vec2 back = n->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 25, 1e-3);
}

TEST(NodeTree, LookupByTagAndNameAndRemoval) {
    Harness h;
    auto root = Node::create();
    // Keeps the default tag and the empty name, so a lookup that merely compared values would
    // return this node for kInvalidTag and for "".
    auto untagged = Node::create();
    root->addChild(untagged);
    root->addChild(Node::create(), 0, 7);
    // The third argument is either a tag or a name. Spelling out std::string picks the overload
    // that takes a name.
    root->addChild(Node::create(), 0, std::string("icon"));
    ASSERT_NE(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildByTag(7)->getTag(), 7);
    ASSERT_NE(root->getChildByName("icon"), nullptr);
    // The invalid tag and the empty name are nobody's.
    EXPECT_EQ(root->getChildByTag(Node::kInvalidTag), nullptr);
    EXPECT_EQ(root->getChildByName(""), nullptr);

    root->removeChildByTag(7);
    root->removeChildByName("icon");
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildByTag(7), nullptr);

    // A node already in a tree is not adopted twice.
    auto other = Node::create();
    // The request is refused and the node stays where it is; it has to be removed from its old
    // parent before another can take it.
    other->addChild(untagged);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(untagged->getParent(), root.get());

    // A detached node lives on while someone holds it.
    untagged->removeFromParent();
    EXPECT_EQ(untagged->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST(NodeRunningState, FollowsAttachmentToTheRunningScene) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto branch = Node::create();
    auto leaf = Node::create();
    branch->addChild(leaf);
    // Having a parent is not enough: branch itself is not yet part of the running scene.
    EXPECT_FALSE(leaf->isRunning());
    layer->addChild(branch);
    EXPECT_TRUE(branch->isRunning());
    EXPECT_TRUE(leaf->isRunning());
    // Added below a running node: running at once.
    auto late = Node::create();
    leaf->addChild(late);
    EXPECT_TRUE(late->isRunning());
    // Leaving the scene stops the whole subtree, including late, which joined it two levels
    // further down.
    branch->removeFromParent();
    EXPECT_FALSE(branch->isRunning());
    EXPECT_FALSE(late->isRunning());
}

TEST(NodeActions, WaitUntilTheNodeIsAttached) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto n = Node::create();
    int fired = 0;
    n->runAction(MoveBy::create(1.f, {60, 0}));
    n->schedule([&](float) { ++fired; }, 0.5f, "tick");
    // Two seconds would be enough to finish the move and fire the schedule several times, yet time
    // does not count while the node is detached. The action is held, not dropped, so it still
    // shows in the count.
    h.advance(2.0);
    EXPECT_EQ(n->getPosition(), (Vec2{0, 0}));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    layer->addChild(n);
    h.advance(0.5);
    // Half of the 60 points. At 60 frames a second one frame moves the node by one point, so the
    // tolerance of 1.5 allows for being a frame early or late.
    EXPECT_NEAR(n->getPositionX(), 30.f, 1.5f);
    EXPECT_EQ(fired, 1);

    // Detached without clean-up: both stand still, and go on when re-attached.
    auto keep = n;
    n->removeFromParent(false);
    const float x = n->getPositionX();
    h.advance(2.0);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(fired, 1);
    layer->addChild(n);
    // The node has now run for 0.5 + 0.6 = 1.1 s in total. The one-second move is over and rests
    // on its end value, hence the tight tolerance, and the half-second schedule has fired at 0.5
    // and 1.0 but not yet at 1.5.
    h.advance(0.6);
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-3);
    EXPECT_EQ(fired, 2);
}

TEST(NodeActions, RemovalWithCleanupStopsActionsAndSchedulesForGood) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto n = Node::create();
    auto child = Node::create();
    n->addChild(child);
    layer->addChild(n);
    int fired = 0;
    // Endless, and placed on the child, not on the node being removed: if the clean-up did not
    // reach descendants, the rotation would visibly go on later.
    child->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    child->schedule([&](float) { ++fired; }, 0.f, "every frame");
    n->scheduleUpdate();
    h.advance(0.5);
    EXPECT_GT(fired, 0);

    auto keep = n;
    n->removeFromParent(true);
    layer->addChild(n);  // back on the scene: nothing comes back
    // Taken after the node is back on the scene, so a change during the next second could only
    // come from an action or schedule that survived the clean-up.
    const int before = fired;
    const float angle = child->getRotation();
    h.advance(1.0);
    EXPECT_EQ(fired, before);
    EXPECT_EQ(child->getRotation(), angle);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("every frame"));
}

TEST(NodeActions, NodeMayRemoveItselfAndASiblingFromItsOwnCallbacks) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto a = Node::create();
    auto b = Node::create();
    Node* rawB = b.get();
    layer->addChild(a);
    layer->addChild(b);
    bool ran = false;
    // `a` holds the only references: removing it ends it inside its own call-back.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([rawB, &ran] {
                                      rawB->removeFromParent();
                                      ran = true;
                                  }),
                                  RemoveSelf::create()));
    auto c = Node::create();
    layer->addChild(c);
    int ticks = 0;
    // An interval of 0 fires on each frame, so a count of 1 shows that the removal within the
    // first call prevented a second. A shared pointer in the capture would let the node own itself
    // through its own schedule.
    c->schedule(
        [&ticks, cp = c.get()](float) {
            ++ticks;
            cp->removeFromParent();
        },
        0.f, "once");
    // From here on the test holds none of the nodes. Their place in the layer is what keeps them,
    // and the call-backs take that away.
    a.reset();
    b.reset();
    c.reset();
    h.advance(0.5);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST(NodeLifetime, NodeOutlivingTheEngineIsReleasedSafely) {
    // Declared outside the block so that it is still held when the harness is destroyed, with an
    // endless action and a schedule still active on it.
    std::shared_ptr<Node> survivor;
    {
        Harness h;
        Layer* layer = lmtest::runWithLayer(h);
        survivor = Node::create();
        auto child = Node::create();
        survivor->addChild(child);
        layer->addChild(survivor);
        survivor->runAction(RepeatForever::create(RotateBy::create(1.f, 10.f)));
        survivor->schedule([](float) {}, 0.f, "tick");
        h.advance(0.1);
    }
    // Nobody removed the node: the end of the engine has to stop it and clear its parent, or it
    // would be left pointing at a scene that no longer exists.
    EXPECT_FALSE(survivor->isRunning());
    EXPECT_EQ(survivor->getParent(), nullptr);
    survivor.reset();  // must not reach the engine that is gone
}

namespace probe_space {
// Sits in a named namespace so that the test can see the qualified name; the base-class reference
// further down shows that the object's real class counts, not the static type.
class Widget : public Node {};
}  // namespace probe_space

TEST(NodeInspection, ClassNameIsTheReadableDynamicClass) {
    Harness h;
    auto w = makeNode<probe_space::Widget>();
    EXPECT_EQ(w->className(), "probe_space::Widget");
    EXPECT_EQ(Scene::create()->className(), "engine::Scene");
    const Node& asBase = *w;
    EXPECT_EQ(asBase.className(), "probe_space::Widget");
}

// Tearing down a tree used to recurse once per level: a long chain
// overflowed the stack.
TEST(Node, AVeryDeepChainIsTornDownWithoutRecursion) {
    test::Harness h;
    auto root = Node::create();
    Node* tip = root.get();
    for (int i = 0; i < 300000; ++i) {
        auto n = Node::create();
        // The raw pointer is taken before the move, which leaves n empty. Each node is then owned
        // by its parent alone, so letting go of the root releases the whole chain.
        Node* next = n.get();
        tip->addChild(std::move(n));
        tip = next;
    }
    // A child kept alive elsewhere survives its parent, detached.
    const std::shared_ptr<Node> kept = tip->sharedFromThis();
    root.reset();
    EXPECT_EQ(kept->getParent(), nullptr);
}

// Whole quarter turns, however they are written, come out exact, so that
// boxes and taps land on whole points; a hair off a quarter is a real turn.
TEST(NodeGeometry, QuarterTurnsAreExactAndOtherAnglesAreNot) {
    // Angles that differ by full turns share their expected values: -270 + 360 and 450 - 360 are
    // both 90, so all three expect a cosine of 0 and a sine of 1.
    struct Case {
        float degrees;
        float cs, sn;  // exact expected cosine and sine; NAN = computed
    } cases[] = {
        {0.f, 1.f, 0.f},     {90.f, 0.f, 1.f},    {-270.f, 0.f, 1.f},  {450.f, 0.f, 1.f},
        {180.f, -1.f, 0.f},  {-180.f, -1.f, 0.f}, {540.f, -1.f, 0.f},  {270.f, 0.f, -1.f},
        {-90.f, 0.f, -1.f},  {360.f, 1.f, 0.f},   {-720.f, 1.f, 0.f},  {90.0001f, NAN, NAN},
        {45.f, NAN, NAN},
    };
    for (const Case& c : cases) {
        auto n = Node::create();
        // Unequal scales reveal which of the two each matrix entry is multiplied by. At 90 degrees
        // the four expected entries are 0, -2, 3 and 0.
        n->setScale(2.f, 3.f);
        n->setRotation(c.degrees);
        const AffineTransform& t = n->getNodeToParentTransform();
        // NAN compares unequal to everything, itself included, so the marker can only be
        // recognised with isnan.
        if (std::isnan(c.cs)) {
            // The comparison below is exact, so this has to stay in float and in this order of
            // operations; computing in double could differ in the last bit.
            const float radians = c.degrees * std::numbers::pi_v<float> / 180.f;
            EXPECT_EQ(t.a, std::cos(radians) * 2.f) << c.degrees;
            EXPECT_EQ(t.c, std::sin(radians) * 3.f) << c.degrees;
            EXPECT_NE(t.a, 0.f) << c.degrees;
        } else {
            EXPECT_EQ(t.a, c.cs * 2.f) << c.degrees;
            // Where the sine is 0 this expects -0, which compares equal to 0, so the sign of a
            // zero does not matter here.
            EXPECT_EQ(t.b, -c.sn * 2.f) << c.degrees;
            EXPECT_EQ(t.c, c.sn * 3.f) << c.degrees;
            EXPECT_EQ(t.d, c.cs * 3.f) << c.degrees;
        }
    }
}
