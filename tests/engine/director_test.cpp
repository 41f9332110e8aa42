// The director: screen fitting, scene replacement (at once and through each
// transition), what transitions draw, and the frame loop's time keeping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "support/harness.h"

using namespace engine;
using test::Harness;

namespace director_test {

// Keeps turning and counting frames while it runs; claims every touch.
class OldLayer : public Layer {
public:
    // Sets up two kinds of work that a scene change has to stop: an endless action turning 90
    // degrees a second, and a timer with interval 0 that ticks every frame. The tests can then
    // check the angle and `ticks` separately.
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
        schedule([this](float) { ++ticks; }, 0.f, "ticks");
        return true;
    }
    bool onTouchBegan(Touch&) override {
        ++touches;
        return true;
    }
    int ticks = 0;
    int touches = 0;
};

class NewLayer : public OldLayer {
public:
    // Counts how often the layer is told that its scene has fully arrived: once after a finished
    // transition or an immediate replacement, and not at all if the transition is cut short.
    void onEnterTransitionDidFinish() override {
        OldLayer::onEnterTransitionDidFinish();
        ++arrived;
    }
    int arrived = 0;
};

// Builds a scene around one layer and hands out a plain pointer to it through `layer`. The pointer
// is good only while the scene or another shared pointer holds the layer, so tests that look at a
// layer after its scene has left keep it by `sharedFromThis()`.
template <class L>
std::shared_ptr<Scene> sceneWith(L** layer) {
    auto scene = Scene::create();
    auto l = makeNode<L>();
    *layer = l.get();
    scene->addChild(l);
    return scene;
}

// Records what the director asks it to draw; claims to draw pixels so that it is asked.
class RecordingRenderer : public Renderer {
public:
    const char* name() const override { return "recording"; }
    // `toPixels` maps `rect` to pixels, so a test can apply it to a corner to find where that
    // corner lands. `intoTarget` tells fills of the render target from fills of the screen.
    struct Fill {
        Rect rect;
        AffineTransform toPixels;
        Color4B color;
        bool intoTarget;
    };
    // `src` is the part of the texture that was used. `fromTarget` is true when the texture was
    // the render target created last, which `drawTexture` recognises by address.
    struct Picture {
        Rect src;
        Size local;
        AffineTransform toPixels;
        Color4B modulate;
        bool fromTarget;
    };
    explicit RecordingRenderer(Size frame) : frame_(frame) {}
    TexturePtr loadTexture(const std::string&) override { return nullptr; }
    TexturePtr createRenderTarget(int w, int h) override {
        target_ = std::make_shared<Texture>(w, h, std::string{});
        return target_;
    }
    Size frameSize() const override { return frame_; }
    // Both lists hold the latest frame only, so references into them end when the next frame
    // begins.
    void beginFrame(Color4B) override {
        fills.clear();
        pictures.clear();
    }
    void setRenderTarget(const TexturePtr& t) override { intoTarget_ = t != nullptr; }
    void drawTexture(const Texture& tex, const Rect& src, Size local, const AffineTransform& toPixels, Color4B m,
                     BlendMode) override {
        pictures.push_back({src, local, toPixels, m, &tex == target_.get()});
    }
    void fillRect(const Rect& r, const AffineTransform& toPixels, Color4B c) override {
        fills.push_back({r, toPixels, c, intoTarget_});
    }
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return true; }

    std::vector<Fill> fills;
    std::vector<Picture> pictures;

private:
    Size frame_;
    TexturePtr target_;
    bool intoTarget_ = false;
};

}  // namespace director_test

using namespace director_test;

namespace {

// The engine config takes ownership of the renderer; `*out` is a second, non-owning pointer, set
// only when `backends` runs. So `out` must still exist at that moment, and `*out` is good only as
// long as the renderer's owner lives.
test::HarnessConfig recordingConfig(Size frame, RecordingRenderer** out) {
    test::HarnessConfig c;
    c.frameSize = frame;
    c.backends = [frame, out](EngineConfig& ec) {
        auto r = std::make_unique<RecordingRenderer>(frame);
        *out = r.get();
        ec.renderer = std::move(r);
    };
    return c;
}

}  // namespace

struct FitCase {
    Size frame;
    ResolutionPolicy policy;
    Size visible;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.frame.width << 'x' << c.frame.height; }

class ScreenFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitting, VisibleAreaHoldsTheWholeDesignArea) {
    const FitCase& c = GetParam();
    Harness h(c.frame);
    auto& d = h.director();
    d.setDesignResolutionSize(1280, 768, c.policy);
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, c.visible.width);
    EXPECT_FLOAT_EQ(d.getVisibleSize().height, c.visible.height);
    EXPECT_EQ(d.getVisibleOrigin(), (Vec2{0, 0}));
    // Pixels per scene point, the same in both directions: 1080 / 768 = 2340 / 1664 = 1.40625 for
    // the first case.
    EXPECT_FLOAT_EQ(d.getContentScale(), c.frame.height / c.visible.height);
    // Frame corners (y down) are the visible area's corners (y up).
    const Vec2 topLeft = d.convertToScene({0, 0});
    const Vec2 bottomRight = d.convertToScene({c.frame.width, c.frame.height});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, c.visible.height, 1e-3);
    EXPECT_NEAR(bottomRight.x, c.visible.width, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    // Scenes made now cover it.
    EXPECT_EQ(Scene::create()->getContentSize(), c.visible);
}

// One side of the 1280 x 768 design is kept and the other follows the frame's shape: with the
// height fixed, 768 x 2340 / 1080 = 1664; with the width fixed, 1280 x 1536 / 2048 = 960. A frame
// of the design's own shape, at full or half size, gives the design size back.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenFitting,
                         ::testing::Values(FitCase{{2340, 1080}, ResolutionPolicy::FixedHeight, {1664, 768}},
                                           FitCase{{2048, 1536}, ResolutionPolicy::FixedWidth, {1280, 960}},
                                           FitCase{{1280, 768}, ResolutionPolicy::FixedWidth, {1280, 768}},
                                           FitCase{{640, 384}, ResolutionPolicy::FixedWidth, {1280, 768}}));

struct TransitionCase {
    const char* name;
    float duration;
    std::function<std::shared_ptr<Scene>(float, std::shared_ptr<Scene>)> make;
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name << ' ' << c.duration << " s"; }

class SceneTransition : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(SceneTransition, ReplacesTheSceneAfterItsDurationAndStopsTheOldOne) {
    const TransitionCase& c = GetParam();
    Harness h;
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    h.run(sceneWith(&old));
    // The old scene is let go when the transition ends, and the checks after that still read
    // `old`.
    auto keepOld = std::static_pointer_cast<Layer>(old->sharedFromThis());
    h.advance(0.5);
    ASSERT_GT(old->ticks, 0);

    // `sceneWith` sets `fresh` before the request is made. The next frame puts the transition in
    // place, and the second `scene` event belongs to it, the first being from `h.run`.
    h.director().replaceScene(c.make(c.duration, sceneWith(&fresh)));
    h.frames(1);
    const auto scenes = h.events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].str("name"), "director_test::NewLayer");
    EXPECT_EQ(scenes[1].str("transition"), c.name);
    // The event carries tenths of a second. 1.3f is slightly below 1.3 as a double, so the
    // expected value is rounded too: 12.99... becomes 13, then 1.3.
    EXPECT_EQ(scenes[1].num("duration"), std::round(double{c.duration} * 10) / 10);
    const double start = scenes[1].t;

    // Under way: the new scene runs from the start; the old one is still on
    // the screen but frozen where it stood; touches are off.
    EXPECT_NE(dynamic_cast<TransitionScene*>(h.scene()), nullptr);
    EXPECT_EQ(h.director().getActiveScene(), fresh->getParent());
    EXPECT_TRUE(fresh->isRunning());
    EXPECT_TRUE(old->isRunning());
    EXPECT_EQ(fresh->arrived, 0);
    const int ticksAtRequest = old->ticks;
    const float angleAtRequest = old->getRotation();
    h.tap({10, 10});
    EXPECT_EQ(old->touches + fresh->touches, 0);

    // Adding 0.5 before the cut rounds to the nearest frame, so a product just under a whole
    // number doesn't lose one: 1.3 s gives 78.
    const int frames = static_cast<int>(c.duration * 60.f + 0.5f);
    h.frames(frames - 1);
    EXPECT_NE(dynamic_cast<TransitionScene*>(h.scene()), nullptr) << "ended a frame early";
    EXPECT_GT(fresh->ticks, 0);
    EXPECT_EQ(old->ticks, ticksAtRequest);
    EXPECT_EQ(old->getRotation(), angleAtRequest);
    h.frames(1);
    EXPECT_NEAR(h.time() - start, c.duration, 1e-4);
    EXPECT_EQ(h.scene(), fresh->getParent());
    EXPECT_EQ(h.rootClass(), "director_test::NewLayer");
    EXPECT_EQ(fresh->arrived, 1);
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(old->getNumberOfRunningActions(), 0u);

    const int oldTicks = old->ticks;
    const float oldAngle = old->getRotation();
    // A further second shows that the old layer has really stopped, and the tap that touches work
    // again, now for the new layer. The event count shows that the end of a transition isn't
    // announced as another scene.
    h.advance(1.0);
    EXPECT_EQ(old->ticks, oldTicks);
    EXPECT_EQ(old->getRotation(), oldAngle);
    h.tap({10, 10});
    EXPECT_EQ(fresh->touches, 1);
    EXPECT_EQ(old->touches, 0);
    EXPECT_EQ(h.events("scene").size(), 2u);
}

// The test names come from the index because GoogleTest allows only letters, digits and
// underscores in them and wants each one unique: `move-in-left` has hyphens and `fade` occurs
// twice.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneTransition,
    ::testing::Values(
        TransitionCase{"fade", 0.5f, [](float d, std::shared_ptr<Scene> s) { return TransitionFade::create(d, s); }},
        TransitionCase{"fade", 2.0f, [](float d, std::shared_ptr<Scene> s) { return TransitionFade::create(d, s); }},
        TransitionCase{"move-in-left", 1.0f,
                       [](float d, std::shared_ptr<Scene> s) { return TransitionMoveInL::create(d, s); }},
        TransitionCase{"fade-tiles-tr", 1.3f,
                       [](float d, std::shared_ptr<Scene> s) { return TransitionFadeTR::create(d, s); }}),
    [](const ::testing::TestParamInfo<TransitionCase>& param) { return "Case" + std::to_string(param.index); });

TEST(SceneReplacement, ImmediateReplacementTakesEffectAfterTheFrameUpdates) {
    Harness h;
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    h.run(sceneWith(&old));
    auto keepOld = old->sharedFromThis();
    Scene* const oldScene = h.scene();
    Scene* seenInside = nullptr;
    // The request comes from inside the old scene's own action, while that scene is being updated.
    // `seenInside` shows that `scene()` still gives the old one right after the call; the swap
    // waits until the updates of that frame are over.
    old->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                                        h.director().replaceScene(sceneWith(&fresh));
                                        seenInside = h.scene();
                                    })));
    h.advance(0.5);
    EXPECT_EQ(seenInside, oldScene);
    EXPECT_EQ(h.rootClass(), "director_test::NewLayer");
    EXPECT_EQ(fresh->arrived, 1);
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(old->getNumberOfRunningActions(), 0u);
    const auto scenes = h.events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].str("name"), "director_test::OldLayer");
    EXPECT_EQ(scenes[1].str("transition"), "none");
    EXPECT_EQ(scenes[1].num("duration"), 0.0);
    // The delay can only end on a frame boundary, so the event may be up to a frame and a half,
    // 0.025 s, away from 0.2.
    EXPECT_NEAR(scenes[1].t, 0.2, 1.5 / 60.0);
}

TEST(SceneReplacement, TheSceneBeingLeftDoesNothingMoreOfItsOwnFromTheRequestOn) {
    Harness h;
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    NewLayer* intruder = nullptr;
    h.run(sceneWith(&old));
    auto keepOld = old->sharedFromThis();
    h.advance(0.5);
    std::vector<std::string> ran;
    // Steps that fall due in the same frame as the request, before and after it.
    old->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                                        ran.push_back("leave");
                                        h.director().replaceScene(TransitionFade::create(1.f, sceneWith(&fresh)));
                                    }),
                                    CallFunc::create([&] { ran.push_back("same step"); }),
                                    DelayTime::create(0.3f), CallFunc::create([&] { ran.push_back("later"); })));
    old->scheduleOnce([&](float) { ran.push_back("timer of the same frame"); }, 0.2f, "late");
    old->schedule([&](float) { ran.push_back("second request"); h.director().replaceScene(sceneWith(&intruder)); },
                  0.2f, 0, 0.2f, "again");
    h.advance(0.2);
    // For `ran` to hold just this, the frame has to run actions before timers; the other way
    // round, the two timers due at 0.2 s would get in ahead of the request.
    ASSERT_EQ(ran, std::vector<std::string>{"leave"});
    const int ticks = old->ticks;
    const float angle = old->getRotation();

    // Work the handler starts after its request is frozen too, on new nodes as well.
    bool childRan = false;
    auto child = Node::create();
    child->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { childRan = true; })));
    old->addChild(child);
    old->schedule([&](float) { ran.push_back("scheduled after the request"); }, 0.f, "after");

    // Long enough for the 1 s fade to finish, so the work stays undone both during the transition
    // and after it.
    h.advance(2.0);
    EXPECT_EQ(ran, std::vector<std::string>{"leave"});
    EXPECT_FALSE(childRan);
    EXPECT_EQ(old->ticks, ticks);
    EXPECT_EQ(old->getRotation(), angle);
    EXPECT_EQ(h.scene(), fresh->getParent());
    EXPECT_EQ(fresh->arrived, 1);
    EXPECT_GT(fresh->ticks, 0);

    // A second request while the first waits for the end of its frame: refused, said once.
    NewLayer* third = nullptr;
    // `intruder` is first set here, as the timer that would have set it didn't run.
    const auto refused = sceneWith(&intruder);  // kept, to look at it afterwards
    // The first request wins: `third` becomes the scene, and the refused one never starts running.
    fresh->runAction(CallFunc::create([&] {
        h.director().replaceScene(sceneWith(&third));
        h.director().replaceScene(refused);
    }));
    h.clearEvents();
    h.frames(2);
    EXPECT_EQ(h.scene(), third->getParent());
    EXPECT_EQ(intruder->arrived, 0);
    EXPECT_FALSE(intruder->isRunning());
    const auto logs = h.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].str("text").find("refused"), std::string::npos) << logs[0].str("text");
}

TEST(SceneReplacement, ReplacingARunningTransitionEndsBothOfItsScenes) {
    Harness h;
    OldLayer* first = nullptr;
    NewLayer* second = nullptr;
    NewLayer* third = nullptr;
    h.run(sceneWith(&first));
    auto keepFirst = first->sharedFromThis();
    h.director().replaceScene(TransitionFade::create(1.f, sceneWith(&second)));
    h.advance(0.3);
    // Must be taken before the next request: the running transition holds the second scene, and
    // replacing it drops that hold.
    auto keepSecond = second->sharedFromThis();
    h.director().replaceScene(sceneWith(&third));
    h.advance(2.0);
    EXPECT_EQ(h.rootClass(), "director_test::NewLayer");
    EXPECT_EQ(h.scene(), third->getParent());
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
    // The fade was cut at 0.3 s of 1 s, so the second scene never counts as arrived. Input, which
    // is off during a transition, must be on again even though this one didn't reach its end.
    EXPECT_EQ(second->arrived, 0);
    EXPECT_TRUE(h.engine().events().isEnabled());
}

TEST(TransitionDrawing, FadeDarkensTheOldSceneThenBrightensTheNewOne) {
    RecordingRenderer* r = nullptr;
    Harness h(recordingConfig({1280, 768}, &r));
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    h.run(sceneWith(&old));
    h.director().replaceScene(TransitionFade::create(1.f, sceneWith(&fresh)));
    h.frames(1);
    std::vector<int> alphas;
    for (int i = 0; i < 5; ++i) {
        h.frames(10);
        h.drawFrame();
        ASSERT_FALSE(r->fills.empty());
        // The cover is the last thing filled, over whichever scene is shown, so its alpha is that
        // of `back()`.
        alphas.push_back(r->fills.back().color.a);
    }
    // 10/60 .. 50/60 of the way: darker toward the middle, lighter after.
    EXPECT_LT(alphas[0], alphas[1]);
    EXPECT_LT(alphas[1], alphas[2]);
    // The third sample is the midpoint, where the cover hides nearly everything: more than 230 of
    // 255.
    EXPECT_GT(alphas[2], 230);
    EXPECT_GT(alphas[3], alphas[4]);
}

TEST(TransitionDrawing, MoveInSlidesTheNewSceneFromTheLeft) {
    RecordingRenderer* r = nullptr;
    Harness h(recordingConfig({1280, 768}, &r));
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    h.run(sceneWith(&old));
    // Something to see in the new scene: a full-screen colour layer.
    auto scene = sceneWith(&fresh);
    scene->addChild(LayerColor::create(Color4B{0, 255, 0, 255}));
    h.director().replaceScene(TransitionMoveInL::create(1.f, scene));
    h.frames(1);
    std::vector<float> lefts;
    for (int i = 0; i < 3; ++i) {
        h.frames(15);
        h.drawFrame();
        ASSERT_FALSE(r->fills.empty());
        const auto& f = r->fills.back();
        // Maps the layer's corner to pixels to get its left edge. After 15 of 60 frames it should
        // be at -1280 x 0.75 = -960, then -640, then -320: an even slide.
        lefts.push_back(f.toPixels.apply(f.rect.origin).x);
    }
    EXPECT_NEAR(lefts[0], -1280.f * 0.75f, 1.f);
    EXPECT_NEAR(lefts[1], -1280.f * 0.5f, 1.f);
    EXPECT_NEAR(lefts[2], -1280.f * 0.25f, 1.f);
}

TEST(TransitionDrawing, TilesOfTheOldSceneVanishFromBottomLeftToTopRight) {
    RecordingRenderer* r = nullptr;
    Harness h(recordingConfig({1280, 768}, &r));
    OldLayer* old = nullptr;
    NewLayer* fresh = nullptr;
    auto oldScene = sceneWith(&old);
    oldScene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    h.run(oldScene);
    h.director().replaceScene(TransitionFadeTR::create(1.3f, sceneWith(&fresh)));
    h.frames(1);
    h.drawFrame();
    // The old scene goes into the render target; the tiles come out of it and cover the frame.
    bool oldIntoTarget = false;
    for (const auto& f : r->fills) oldIntoTarget |= f.intoTarget && f.color == Color4B{255, 0, 0, 255};
    EXPECT_TRUE(oldIntoTarget);
    const size_t allTiles = r->pictures.size();
    ASSERT_GT(allTiles, 50u);
    for (const auto& p : r->pictures) EXPECT_TRUE(p.fromTarget);

    // Midway: tiles near the bottom-left corner are gone, near the top-right still there.
    h.frames(39);
    h.drawFrame();
    bool bottomLeft = false, topRight = false;
    for (const auto& p : r->pictures) {
        bottomLeft |= p.src.minX() < 80 && p.src.maxY() > 768 - 80;
        topRight |= p.src.maxX() > 1280 - 80 && p.src.minY() < 80;
    }
    EXPECT_FALSE(bottomLeft);
    EXPECT_TRUE(topRight);
    EXPECT_LT(r->pictures.size(), allTiles);
}

TEST(SceneDrawing, SceneAreaMapsOntoTheWholeFrame) {
    RecordingRenderer* r = nullptr;
    Harness h(recordingConfig({2340, 1080}, &r));
    // The design size must be set before `Scene::create()`, because a scene takes its size when it
    // is made.
    h.director().setDesignResolutionSize(1280, 768, ResolutionPolicy::FixedHeight);
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}));
    h.run(scene);
    h.drawFrame();
    ASSERT_EQ(r->fills.size(), 1u);
    const auto& f = r->fills[0];
    // The visible area is 1664 x 768 at 1.40625 pixels a point, which is 2340 x 1080. Scene y runs
    // up and pixel y down, so the bottom-left corner lands at (0, 1080).
    const Vec2 bottomLeft = f.toPixels.apply({f.rect.minX(), f.rect.minY()});
    const Vec2 topRight = f.toPixels.apply({f.rect.maxX(), f.rect.maxY()});
    EXPECT_NEAR(bottomLeft.x, 0, 1e-2);
    EXPECT_NEAR(bottomLeft.y, 1080, 1e-2);
    EXPECT_NEAR(topRight.x, 2340, 1e-2);
    EXPECT_NEAR(topRight.y, 0, 1e-2);
}

TEST(FrameLoop, RestartDoesNotLetTheStoppedTimeIn) {
    Harness h;
    auto& d = h.director();
    // With the fixed step off, the time passed to `mainLoop` is what counts, so a long pause could
    // leak in.
    d.setFixedStep(false);
    OldLayer* layer = nullptr;
    h.run(sceneWith(&layer));
    auto n = Node::create();
    layer->addChild(n);
    n->runAction(MoveBy::create(10.f, {100, 0}));
    d.mainLoop(0.1);
    d.mainLoop(0.1);
    const float x = n->getPositionX();
    d.stopAnimation();
    d.mainLoop(30.0);  // stopped: nothing happens
    EXPECT_NEAR(d.getTotalTime(), 0.2, 1e-9);
    d.startAnimation();
    d.mainLoop(30.0);  // the first frame after the restart measures the pause: dropped
    EXPECT_NEAR(d.getTotalTime(), 0.2, 1e-9);
    EXPECT_EQ(d.getDeltaTime(), 0.f);
    EXPECT_NEAR(n->getPositionX(), x, 1e-4);
    d.mainLoop(0.1);
    EXPECT_NEAR(d.getTotalTime(), 0.3, 1e-9);
    // 0.1 s of a 100-point move over 10 s.
    EXPECT_NEAR(n->getPositionX() - x, 1.f, 1e-3);
    // Starting while running changes nothing.
    d.startAnimation();
    // Had the second start been treated as a restart, this frame would be dropped and the total
    // would stay at 0.3.
    d.mainLoop(0.1);
    EXPECT_NEAR(d.getTotalTime(), 0.4, 1e-9);
}

TEST(FrameLoop, FixedStepTakesOneIntervalWhateverTheMeasuredTime) {
    Harness h;
    auto& d = h.director();
    // The step is 1/60 s by default, for a measured 5 s as well as for 0 s.
    d.mainLoop(5.0);
    d.mainLoop(0.0);
    EXPECT_NEAR(d.getTotalTime(), 2.0 / 60.0, 1e-12);
    d.stopAnimation();
    // Stopped frames add nothing. The first frame after the restart counts as a normal step here,
    // unlike with measured time, which gives 3/60.
    h.advance(3.0);
    d.startAnimation();
    d.mainLoop(3.0);
    EXPECT_NEAR(d.getTotalTime(), 3.0 / 60.0, 1e-12);
}

TEST(FrameLoop, BackgroundFreezesTheSceneWhereItStood) {
    Harness h;
    OldLayer* layer = nullptr;
    h.run(sceneWith(&layer));
    int fired = 0;
    layer->runAction(Sequence::create(DelayTime::create(2.f), CallFunc::create([&] { ++fired; })));
    // 1.5 s of the 2 s delay pass before the pause. The 10 s in the background don't count, so
    // after 0.4 s more it stands at 1.9 and must not have fired; the next 0.2 s take it past 2.
    h.advance(1.5);
    h.background();
    h.advance(10.0);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(h.time(), 1.5, 1e-9);
    h.foreground();
    h.advance(0.4);
    EXPECT_EQ(fired, 0);
    h.advance(0.2);
    EXPECT_EQ(fired, 1);
}

TEST(FrameLoop, EndAsksThePlatformToExitWithATraceEvent) {
    Harness h;
    EXPECT_FALSE(h.engine().exitRequested());
    h.director().end();
    EXPECT_TRUE(h.engine().exitRequested());
    EXPECT_EQ(h.events("exit").size(), 1u);
}

// Pictures follow the scene: once a scene has left (at once or at the end of
// its transition), the pictures only it showed are let go, while one both
// scenes show stays the very same texture, never decoded twice.
TEST(SceneReplacement, PicturesOnlyTheLeftSceneShowedAreLetGo) {
    constexpr const char* kOnlyOld = "widgets/red40x20.png";
    constexpr const char* kShared = "widgets/panel90x60.png";
    constexpr const char* kOnlyNew = "widgets/dot8.png";
    for (const bool withTransition : {false, true}) {
        Harness h;
        auto sceneShowing = [](std::vector<const char*> pictures) {
            auto scene = Scene::create();
            for (const char* p : pictures) scene->addChild(Sprite::create(p));
            return scene;
        };
        h.run(sceneShowing({kOnlyOld, kShared}));
        h.frames(1);
        TextureCache& cache = h.engine().textures();
        // While this pointer keeps the texture alive, a second decoding would need another object
        // at another address, and the pointer comparison below would catch it.
        const TexturePtr shared = cache.getTextureForKey(kShared);
        ASSERT_TRUE(shared);
        ASSERT_TRUE(cache.getTextureForKey(kOnlyOld));

        auto next = sceneShowing({kShared, kOnlyNew});
        h.director().replaceScene(withTransition ? std::shared_ptr<Scene>(TransitionFade::create(0.5f, next)) : next);
        next.reset();
        // One frame completes an immediate replacement but only begins a fade, during which the
        // old scene is still drawn and its picture has to stay.
        h.frames(1);
        if (withTransition) {
            EXPECT_TRUE(cache.getTextureForKey(kOnlyOld)) << "let go while the old scene is still shown";
            h.advance(0.5);
        }
        EXPECT_FALSE(cache.getTextureForKey(kOnlyOld)) << (withTransition ? "after a fade" : "at once");
        EXPECT_EQ(cache.getTextureForKey(kShared), shared);
        EXPECT_TRUE(cache.getTextureForKey(kOnlyNew));
    }
}
