// The texture rectangle actions on a running sprite: reveals half way and at
// the end, accumulation in a sequence, reverse, copies, origin moves.
#include <gtest/gtest.h>

#include <memory>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/texture_rect_actions.h"
#include "support/harness.h"

using namespace engine;

namespace {

constexpr const char* kSheet = "widgets/sheet64x32.png";

// Fixture that runs an empty scene in a harness, so that actions on the sprites added to it move
// on as the harness advances time. `scene` is a raw pointer: the `shared_ptr` made in `SetUp` ends
// there, so the pointer relies on the running scene being kept alive by the harness.
class TextureRectActions : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = Scene::create();
        scene = s.get();
        h.run(s);
    }
    // Sets the rectangle before adding the sprite to the scene, so each test starts from a known
    // one and not from the whole texture.
    std::shared_ptr<Sprite> sprite(const Rect& rect) {
        auto s = Sprite::create(kSheet);
        s->setTextureRect(rect);
        scene->addChild(s);
        return s;
    }
    void seconds(double s) { h.advance(s); }

    test::Harness h;
    Scene* scene = nullptr;
};

// Allows a small error because values part way through an action come from float arithmetic. Where
// a `TextureRectangleTo` has finished, the tests compare exactly instead.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3f);
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3f);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3f);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3f);
}

TEST_F(TextureRectActions, ToRevealsFromTheLeftEdgeAndTheSizeFollows) {
    auto s = sprite({0, 0, 0, 32});
    // A horizontal anchor of 0 pins the left edge at x = 100 while the width changes. With an
    // anchor of 0.5, the half-way width of 32 would put that edge at 84.
    s->setAnchorPoint({0.f, 0.5f});
    s->setPosition(100, 100);
    s->runAction(TextureRectangleTo::create(2.f, 0, 0, 64, 32));
    seconds(1.0);
    expectRect(s->getTextureRect(), {0, 0, 32, 32});
    EXPECT_FLOAT_EQ(s->getContentSize().width, 32.f);
    EXPECT_NEAR(s->getBoundingBox().minX(), 100.f, 1e-3f);  // grows to the right only
    seconds(1.0);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 64, 32));
    EXPECT_FLOAT_EQ(s->getContentSize().width, 64.f);
}

TEST_F(TextureRectActions, EndRectangleReadsItsStartWhenItRunsNotWhenMade) {
    struct Case {
        const char* what;
        Rect start, end, half;
    };
    // Each `half` is the midpoint of start and end. In the shrinking case x goes from 0 to 16 and
    // passes 8, while the width goes from 64 to 0 and passes 32.
    for (const Case& c : {Case{"y moves on its own", {8, 0, 16, 32}, {8, 10, 16, 32}, {8, 5, 16, 32}},
                          Case{"already there", {0, 0, 64, 32}, {0, 0, 64, 32}, {0, 0, 64, 32}},
                          Case{"shrinks", {0, 0, 64, 32}, {16, 0, 0, 32}, {8, 0, 32, 32}}}) {
        SCOPED_TRACE(c.what);
        // A 1 by 1 rectangle matches none of the starts. An action that read its start when made
        // would show a width of 0.5 half way through the shrinking case, not 32.
        auto s = sprite({0, 0, 1, 1});
        auto a = TextureRectangleTo::create(1.f, c.end);
        s->setTextureRect(c.start);  // after creation: the start is taken when it runs
        s->runAction(a);
        seconds(0.5);
        expectRect(s->getTextureRect(), c.half);
        seconds(0.5);
        EXPECT_EQ(s->getTextureRect(), c.end);
        EXPECT_TRUE(a->isDone());
    }
}

TEST_F(TextureRectActions, ByStepsInASequenceAddUpAndTheReverseGoesBack) {
    auto s = sprite({0, 0, 0, 32});
    // Every step adds to the rectangle it finds when it begins. At 0.75 seconds the first has
    // added 40 and the second half of its 60, giving 70; the end is 40 + 60 + 50 = 150.
    s->runAction(Sequence::create(TextureRectangleBy::create(0.5f, 0, 0, 40, 0),
                                  TextureRectangleBy::create(0.5f, 0, 0, 60, 0),
                                  TextureRectangleBy::create(0.5f, Vec2{0, 0}, Size{50, 0})));
    seconds(0.75);
    expectRect(s->getTextureRect(), {0, 0, 70, 32});
    seconds(0.75);
    expectRect(s->getTextureRect(), {0, 0, 150, 32});

    auto by = TextureRectangleBy::create(1.f, Rect(4, -2, -30, 6));
    // `reverse` hands back a more general pointer, so it is cast to reach the duration and to fit
    // in a sequence. A null result would end the test at the assertion.
    auto back = std::dynamic_pointer_cast<FiniteTimeAction>(by->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 1.f);
    // Adding (4, -2, -30, 6) to this start gives (14, 8, 10, 26) after one second, and the
    // reversed step takes the same amounts off again.
    s->setTextureRect({10, 10, 40, 20});
    s->runAction(Sequence::create(by, back));
    seconds(1.0);
    expectRect(s->getTextureRect(), {14, 8, 10, 26});
    seconds(1.0);
    expectRect(s->getTextureRect(), {10, 10, 40, 20});
}

TEST_F(TextureRectActions, CopiesKeepDurationAndRectangleAndToHasNoReverse) {
    auto to = TextureRectangleTo::create(0.5f, 0, 0, 64, 32);
    auto by = TextureRectangleBy::create(0.5f, 0, 0, 20, 0);
    // The action is made from an end rectangle alone, so it has no start to go back to; callers
    // must expect null here.
    EXPECT_EQ(to->reverse(), nullptr);
    auto toCopy = std::dynamic_pointer_cast<TextureRectangleTo>(to->clone());
    auto byCopy = std::dynamic_pointer_cast<TextureRectangleBy>(by->clone());
    ASSERT_TRUE(toCopy && byCopy);
    EXPECT_FLOAT_EQ(toCopy->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(byCopy->getDuration(), 0.5f);
    auto a = sprite({0, 0, 0, 32});
    auto b = sprite({0, 0, 10, 32});
    a->runAction(toCopy);
    // Rounds of 0.5 seconds fit twice into the second that follows, so the width goes from 10 to
    // 30 to 50. Rounds that did not build on one another would stop at 30.
    b->runAction(RepeatForever::create(byCopy));  // a copy per round
    seconds(1.0);
    EXPECT_EQ(a->getTextureRect(), Rect(0, 0, 64, 32));
    expectRect(b->getTextureRect(), {0, 0, 50, 32});
}

TEST_F(TextureRectActions, RefusedDurationsGiveNoActionAndOtherNodesAreLeftAlone) {
    // A negative duration gives null instead of an action, so callers have to check the result
    // before running it.
    EXPECT_EQ(TextureRectangleBy::create(-1.f, Rect()), nullptr);
    EXPECT_EQ(TextureRectangleTo::create(-0.5f, 0, 0, 1, 1), nullptr);
    auto node = Node::create();
    node->setContentSize({30, 30});
    scene->addChild(node);
    // The target is a plain node, not a sprite. Half a second outlasts the 0.2 second action, so
    // its start, updates and end all pass without touching the node's size.
    node->runAction(TextureRectangleTo::create(0.2f, 0, 0, 64, 32));
    seconds(0.5);
    EXPECT_EQ(node->getContentSize(), Size(30, 30));
}

}  // namespace
