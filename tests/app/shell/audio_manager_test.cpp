// The app's audio front: effects apart from the theme, silencing all effects
// at once, and finish call-backs that run once on a natural end only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/transition.h"
#include "shell/MyAudioManager.h"
#include "support/harness.h"

namespace {

// Plays effects and the theme through the audio manager and checks what the engine recorded:
// starts, stops, natural ends and volume changes, matched by voice id. The manager is a single
// shared object, so SetUp resets it before each test, while the harness is a new member each time.
// Effects with a call-back also need an owner node, and the tests vary what becomes of that owner
// before the sound ends.
class MyAudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override { MyAudioManager::resetForTesting(); }
    MyAudioManager& audio() { return *MyAudioManager::getInstance(); }
    std::vector<engine::TraceEvent> plays() const { return h.events("audio-play"); }

    test::Harness h;
    // In no scene, but kept alive for the whole test, so call-backs tied to it may run.
    std::shared_ptr<engine::Node> owner = engine::Node::create();
};

TEST_F(MyAudioManagerTest, CallbackRunsOnceOnANaturalEndWithTheEffectsIdAndPath) {
    std::vector<std::pair<int, std::string>> calls;
    audio().playSfxWithCallback("sound/touch.mp3", *owner, [&](int id, const std::string& path) {
        calls.emplace_back(id, path);
    });
    ASSERT_EQ(plays().size(), 1u);
    // The trace holds numbers as floating point, while the call-back gets an int.
    const int id = static_cast<int>(plays()[0].num("id"));
    h.advance(2.0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, id);
    EXPECT_EQ(calls[0].second, "sound/touch.mp3");
    // More time after the end, to show that the call-back is not repeated.
    h.advance(2.0);
    EXPECT_EQ(calls.size(), 1u);
}

// The owner is a layer of a running scene; the call-back uses it as scenes do.
class Listener : public engine::Layer {
public:
    void heard() { ++calls; }
    int calls = 0;
};

TEST_F(MyAudioManagerTest, ACallbackWhoseLayerIsGoneOrBeingLeftIsDropped) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "layer destroyed" : "scene being left");
        auto scene = engine::Scene::create();
        auto layer = engine::makeNode<Listener>();
        scene->addChild(layer);
        h.run(scene);
        h.frames(1);
        h.clearEvents();
        // Counted outside the layer too, because a destroyed layer cannot be asked afterwards.
        int ran = 0;
        // A raw pointer on purpose: capturing the shared pointer would keep the layer alive and
        // the first case would test nothing.
        Listener* raw = layer.get();
        audio().playSfxWithCallback("sound/judul.mp3", *layer, [raw, &ran](int, const std::string&) {
            ++ran;
            raw->heard();
        });
        if (destroy) {
            // The scene gives up its share here, and the next line gives up the test's.
            layer->removeFromParent();
            layer.reset();  // the last owner: the layer is freed while its sound plays
        } else {
            // The ten-second fade is still running when the five seconds below are over, so the
            // sound ends while the old scene is being left.
            h.director().replaceScene(engine::TransitionFade::create(10.f, engine::Scene::create()));
            h.frames(1);
        }
        h.advance(5.0);
        // Proves that the sound did end by itself. Without this, no call-back could simply mean
        // that it was not due yet.
        EXPECT_EQ(h.events("audio-end").size(), 1u) << "the voice has ended";
        EXPECT_EQ(ran, 0);
        // Null in the first case, where the layer was released above.
        if (layer) {
            EXPECT_EQ(layer->calls, 0);
        }
    }
}

TEST_F(MyAudioManagerTest, StopAllSfxDropsPendingCallbacksAndLeavesTheThemePlaying) {
    int called = 0;
    audio().playBgm("sound/theme.mp3");
    audio().playSfxWithCallback("sound/judul.mp3", *owner, [&](int, const std::string&) { ++called; });
    audio().playSfx("sound/touch.mp3");
    audio().stopAllSfx();
    h.advance(5.0);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(audio().isBgmPlaying());
    // One stop for each of the two effects, and none for the theme.
    EXPECT_EQ(h.events("audio-stop").size(), 2u);
}

TEST_F(MyAudioManagerTest, TwoPlaysOfOneFileAreTwoIndependentEffects) {
    audio().playSfx("sound/touch.mp3");
    audio().playSfx("sound/touch.mp3");
    ASSERT_EQ(plays().size(), 2u);
    // Separate ids let two voices of one file be stopped one by one; the checks below expect the
    // stops in the order of play.
    EXPECT_NE(plays()[0].num("id"), plays()[1].num("id"));
    audio().stopAllSfx();
    const auto stops = h.events("audio-stop");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].num("id"), plays()[0].num("id"));
    EXPECT_EQ(stops[1].num("id"), plays()[1].num("id"));
}

TEST_F(MyAudioManagerTest, ARefusedFileRegistersNothing) {
    int called = 0;
    audio().playSfxWithCallback("sound/no-such-voice.mp3", *owner, [&](int, const std::string&) { ++called; });
    audio().playSfx("sound/no-such-voice.mp3");
    // No start is recorded, so there is no id that could later be stopped or reported as ended.
    EXPECT_TRUE(plays().empty());
    audio().stopAllSfx();  // nothing live, so nothing to stop
    EXPECT_TRUE(h.events("audio-stop").empty());
    h.advance(1.0);
    EXPECT_EQ(called, 0);
}

TEST_F(MyAudioManagerTest, ACallbackMayStopAllEffectsItself) {
    int called = 0;
    // The call-back changes the set of live effects while the manager is still dealing with the
    // one that ended, so the manager must cope with effects removed and added at that point.
    audio().playSfxWithCallback("sound/touch.mp3", *owner, [&](int, const std::string&) {
        ++called;
        audio().stopAllSfx();
        audio().playSfx("sound/ceting.mp3");
    });
    // Still playing when the touch sound ends, so the call-back has something to stop.
    audio().playSfx("sound/judul.mp3");
    h.advance(1.0);
    EXPECT_EQ(called, 1);
    // judul was stopped by the call-back; ceting plays on.
    ASSERT_EQ(plays().size(), 3u);
    // Plays are recorded in order: touch, judul, then the one started by the call-back.
    EXPECT_EQ(plays()[2].str("path"), "sound/ceting.mp3");
}

TEST_F(MyAudioManagerTest, ThemeIsNotPlayingBeforeItStartsAfterItStopsOrInTheBackground) {
    EXPECT_FALSE(audio().isBgmPlaying());
    audio().playBgm("sound/theme.mp3");
    EXPECT_TRUE(audio().isBgmPlaying());
    // Paused through the engine, not the manager, so the manager has to look at the real state of
    // the voice and not just at whether it started one.
    h.engine().audio().pauseAll();
    EXPECT_FALSE(audio().isBgmPlaying());
    h.engine().audio().resumeAll();
    EXPECT_TRUE(audio().isBgmPlaying());
    audio().stopBgm();
    EXPECT_FALSE(audio().isBgmPlaying());
}

TEST_F(MyAudioManagerTest, ThemeVolumeSetBeforehandIsUsedByTheNextStart) {
    audio().setBgmVolume(0.3f);
    // No voice exists yet, so the volume is merely remembered.
    EXPECT_TRUE(h.events("audio-volume").empty());
    audio().playBgm("sound/theme.mp3");
    // Copied out, because plays() returns a temporary list. at() throws if nothing was played.
    const auto play = plays().at(0);
    EXPECT_TRUE(std::get<bool>(*play.field("loop")));
    const auto volumes = h.events("audio-volume");
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].num("id"), play.num("id"));
    // 0.3f is not exactly 0.3 once widened to double, hence the tolerance.
    EXPECT_NEAR(volumes[0].num("volume"), 0.3, 1e-6);
}

TEST_F(MyAudioManagerTest, ASecondThemeStartRestartsIt) {
    audio().playBgm("sound/theme.mp3");
    audio().playBgm("sound/theme.mp3");
    ASSERT_EQ(plays().size(), 2u);
    ASSERT_EQ(h.events("audio-stop").size(), 1u);
    // The stop carries the first start's id, so the second voice is the one left playing and two
    // themes never overlap.
    EXPECT_EQ(h.events("audio-stop")[0].num("id"), plays()[0].num("id"));
    EXPECT_TRUE(audio().isBgmPlaying());
}

}  // namespace
