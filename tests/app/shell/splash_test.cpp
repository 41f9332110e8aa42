// Launch: screen fitting of the 1280 x 768 design area and the splash's
// fixed timeline into the main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/GameApp.h"
#include "shell/MyAudioManager.h"
#include "shell/MyHelper.h"
#include "support/harness.h"

namespace {

// Engine time of the first play of `path`, or -1.
double playedAt(const test::Harness& h, const std::string& path) {
    for (const auto& e : h.events("audio-play"))
        if (e.str("path") == path) return e.t;
    return -1.0;
}

const engine::TraceEvent* sceneEvent(const test::Harness& h, const std::string& name) {
    // The match is copied here so that the returned pointer stays valid. The next successful call
    // overwrites it, so finish with one result before asking for another.
    static engine::TraceEvent found;
    for (const auto& e : h.events("scene")) {
        if (e.str("name") == name) {
            found = e;
            return &found;
        }
    }
    return nullptr;
}

// Events fall on frames, so a time may be off by one frame at 60 per second; the small extra
// absorbs rounding.
constexpr double kFrame = 1.0 / 60.0 + 1e-6;

TEST(ScreenFitting, TheDesignAreaIsCentredWithoutCuttingOrBars) {
    // The larger scale that still shows the whole area wins out as follows: 2340 x 1080 is wider
    // than the design, so the height stays 768, the width becomes 768 * 2340 / 1080 = 1664 and
    // each side gets (1664 - 1280) / 2 = 192. 2048 x 1536 is taller, so the width stays 1280, the
    // height becomes 960 and the margin is 96.
    const struct {
        engine::Size frame;
        engine::Size visible;
        float addX, addY;
        const char* line;
    } cases[] = {
        {{2340.f, 1080.f}, {1664.f, 768.f}, 192.f, 0.f, "DESIGN RESOLUTION. X: 192.000000, Y: 0.000000"},
        {{2048.f, 1536.f}, {1280.f, 960.f}, 0.f, 96.f, "DESIGN RESOLUTION. X: 0.000000, Y: 96.000000"},
        {{1280.f, 768.f}, {1280.f, 768.f}, 0.f, 0.f, "DESIGN RESOLUTION. X: 0.000000, Y: 0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MyAudioManager::resetForTesting();
        test::Harness h(c.frame);
        GameApp app;
        ASSERT_TRUE(h.launch(app));
        const engine::Size vs = h.director().getVisibleSize();
        EXPECT_NEAR(vs.width, c.visible.width, 0.01);
        EXPECT_NEAR(vs.height, c.visible.height, 0.01);
        EXPECT_FLOAT_EQ(MyHelper::AddX, c.addX);
        EXPECT_FLOAT_EQ(MyHelper::AddY, c.addY);
        bool logged = false;
        for (const auto& e : h.events("log")) logged = logged || e.str("text") == c.line;
        EXPECT_TRUE(logged);
        EXPECT_EQ(h.rootClass(), "HelloWorld");
    }
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the launch, because the splash plays its first sound at time zero.
        MyAudioManager::resetForTesting();
        ASSERT_TRUE(h.launch(app));
    }
    // Declared before app and therefore destroyed after it.
    test::Harness h;
    GameApp app;
};

TEST_F(SplashTest, LogoThenMascotThenAFadeIntoTheMainMenu) {
    // The fade begins at 6.5 s and lasts 2 s, so by 9 s the main menu is the root scene.
    h.advance(9.0);
    EXPECT_NEAR(playedAt(h, "sound/wrenharbor.mp3"), 0.0, kFrame);
    EXPECT_NEAR(playedAt(h, "sound/tumbo.mp3"), 2.5, kFrame);
    const auto* menu = sceneEvent(h, "MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_NEAR(menu->t, 6.5, 2 * kFrame);
    EXPECT_EQ(menu->str("transition"), "fade");
    EXPECT_DOUBLE_EQ(menu->num("duration"), 2.0);
    EXPECT_EQ(h.rootClass(), "MainMenu");
}

TEST_F(SplashTest, TheLogoPopsUpAndTheMascotStandsAtItsPlace) {
    h.advance(1.0);
    engine::Node* logo = h.findImage("wrenharbor.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->getScale(), 1.0f, 1e-4);
    EXPECT_NEAR(logo->getPositionX(), 640.f, 1e-3);
    h.advance(2.0);
    EXPECT_EQ(logo->getOpacity(), 0);  // faded out at once at 2.5 s
    engine::Node* layer = h.scene()->getChildren().at(0).get();
    // Found as the layer's last child, so a node added after the mascot would be picked up
    // instead.
    engine::Node* mascot = layer->getChildren().back().get();
    EXPECT_NEAR(mascot->getPositionX(), 720.f, 1e-3);
    EXPECT_NEAR(mascot->getPositionY(), 300.f, 1e-3);
    EXPECT_FLOAT_EQ(mascot->getScale(), 1.3f);
    EXPECT_GT(mascot->getChildrenCount(), 0u);  // the animation's pictures
}

TEST(SplashMascot, StandsOnTheScreensCentreOnEveryScreenSize) {
    for (const engine::Size frame : {engine::Size{1280, 768}, engine::Size{2340, 1080}, engine::Size{2048, 1536}}) {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        MyAudioManager::resetForTesting();
        test::Harness h(frame);
        GameApp app;
        ASSERT_TRUE(h.launch(app));
        h.advance(3.0);  // the mascot has popped in and stands still before its first hop
        engine::Node* body = h.findImage("lentera/body.png");
        ASSERT_NE(body, nullptr);
        // Measures the drawn body, not the node's position: the node stands at x 720 on a 1280
        // wide screen, yet the picture has to appear in the middle.
        const engine::Rect box = body->getWorldBoundingBox();
        const engine::Size vs = h.director().getVisibleSize();
        EXPECT_NEAR(box.midX(), vs.width / 2, 2.f);
        EXPECT_NEAR(box.midY(), vs.height / 2, 2.f);
    }
}

TEST_F(SplashTest, TimeInTheBackgroundDoesNotCount) {
    h.advance(1.0);
    h.background();
    h.advance(30.0);
    h.foreground();
    EXPECT_LT(playedAt(h, "sound/tumbo.mp3"), 0.0);
    // 1.0 s before the pause and 1.4 s after it make 2.4 s, just short of the mascot's 2.5 s; the
    // next 0.2 s passes it.
    h.advance(1.4);
    EXPECT_LT(playedAt(h, "sound/tumbo.mp3"), 0.0);
    h.advance(0.2);
    // The trace's clock stands still in the background too: the sound is stamped 2.5, not 32.5.
    EXPECT_NEAR(playedAt(h, "sound/tumbo.mp3"), 2.5, kFrame);
    EXPECT_EQ(h.events("audio-pause-all").size(), 1u);
    EXPECT_EQ(h.events("audio-resume-all").size(), 1u);
}

TEST_F(SplashTest, TapsAndTheBackKeyDoNothing) {
    h.advance(0.5);
    // Taken at 0.5 s, so the logo's sound is already counted. The loop ends at 3.5 s, after the
    // mascot's sound at 2.5 s and before the menu at 6.5 s.
    const size_t plays = h.events("audio-play").size();
    for (int k = 0; k < 3; ++k) {
        h.tap({640.f, 384.f});
        h.key(engine::KeyCode::Back);
        h.advance(1.0);
    }
    // Only the splash's own two sounds, and no scene change before 6.5 s.
    EXPECT_EQ(h.events("audio-play").size(), plays + 1);
    EXPECT_EQ(h.rootClass(), "HelloWorld");
    // The single scene event is the splash's own start.
    EXPECT_EQ(h.events("scene").size(), 1u);
}

}  // namespace
