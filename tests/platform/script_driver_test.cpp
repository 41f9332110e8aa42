// Scripts played against the engine's test scene with the SDL backends:
// what each command does to the scene and the clock, and how bad scripts
// and failed commands end the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene_dump.h"
#include "engine/script_driver.h"
#include "sdl/test_scene.h"
#include "support/harness.h"
#include "support/json.h"
#include "support/sdl_backends.h"

using engine::ScriptDriver;
using test::Harness;

namespace {

test::HarnessConfig sdlConfig() {
    test::HarnessConfig c;
    c.backends = &test::useSdlBackends;
    c.resourcePaths = {engine::engineTestSceneResources()};
    return c;
}

// Records every touch phase and place it is given.
class TouchLog : public engine::Layer {
public:
    static std::shared_ptr<TouchLog> make() {
        auto l = engine::makeNode<TouchLog>();
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(engine::Touch& t) override {
        seen.push_back({'b', t.getLocation()});
        return true;
    }
    void onTouchMoved(engine::Touch& t) override { seen.push_back({'m', t.getLocation()}); }
    void onTouchEnded(engine::Touch& t) override { seen.push_back({'e', t.getLocation()}); }
    std::vector<std::pair<char, engine::Vec2>> seen;
};

class ScriptDriverTest : public ::testing::Test {
protected:
    ScriptDriverTest() : h_(sdlConfig()) {}

    void SetUp() override { ASSERT_TRUE(h_.launch(app_)); }

    engine::EngineTestScene* scene() {
        return dynamic_cast<engine::EngineTestScene*>(h_.scene()->getChildren().front().get());
    }

    // Plays the whole script as the headless runner does; the frames it took.
    int play(ScriptDriver& d) {
        int frames = 0;
        while (d.runDue(true) == ScriptDriver::Status::Running) {
            h_.frames(1);
            d.frameDone(Harness::kFrame);
            ++frames;
        }
        return frames;
    }

    ScriptDriver::Hooks hooks() {
        ScriptDriver::Hooks k;
        k.app = &app_;
        return k;
    }

    // A scene of one layer that notes every touch it is given.
    TouchLog& showTouchLog() {
        auto scene = engine::Scene::create();
        auto log = TouchLog::make();
        TouchLog* raw = log.get();
        scene->addChild(log);
        h_.director().replaceScene(scene);
        h_.frames(1);
        return *raw;
    }

    Harness h_;
    engine::EngineTestApp app_;
};

}  // namespace

TEST_F(ScriptDriverTest, TapsFindTheTestSceneButtonByPictureAndName) {
    ScriptDriver d(hooks());
    ASSERT_TRUE(d.loadText("taps", "tap-image engine_test/button.png\n"
                                   "tap-name button  # the same button\n"
                                   "tap-text \"clicked 2\"\n"));
    EXPECT_EQ(play(d), 0);  // taps take no time
    EXPECT_EQ(d.status(), ScriptDriver::Status::Done);
    EXPECT_EQ(d.exitCode(), 0);
    EXPECT_EQ(scene()->clicks(), 2);
    const auto logs = h_.events("log");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].str("text"), "engine test scene: button clicked (2)");
}

// Waits round to whole frames of the interval, as the harness does.
TEST_F(ScriptDriverTest, WaitsLetWholeFramesPass) {
    ScriptDriver d(hooks());
    ASSERT_TRUE(d.loadText("waits", "wait 0.5\nwait 0\nwait 1\nwait 0.004\nwait 0.01\n"));
    EXPECT_EQ(play(d), 30 + 0 + 60 + 0 + 1);
    EXPECT_NEAR(h_.time(), 91.0 / 60.0, 1e-9);
}

// A drag presses, moves once a frame along the line and lets go at the end.
TEST_F(ScriptDriverTest, DragMovesOnceAFrameAndReleasesAtTheEnd) {
    TouchLog* raw = &showTouchLog();
    ScriptDriver d(hooks());
    ASSERT_TRUE(d.loadText("drag", "drag 100 100 200 300 0.25\ndown 5 6\nmove 7 8\nup 9 10\ntap 11 12\n"));
    EXPECT_EQ(play(d), 15);
    const auto& s = raw->seen;
    ASSERT_EQ(s.size(), 1u + 15u + 1u + 5u);
    EXPECT_EQ(s[0].first, 'b');
    EXPECT_EQ(s[0].second, (engine::Vec2{100, 100}));
    EXPECT_EQ(s[1].first, 'm');
    EXPECT_NEAR(s[1].second.x, 100 + 100 / 15.f, 1e-3);
    EXPECT_NEAR(s[1].second.y, 100 + 200 / 15.f, 1e-3);
    EXPECT_EQ(s[15].second, (engine::Vec2{200, 300}));
    EXPECT_EQ(s[16].first, 'e');
    EXPECT_EQ(s[16].second, (engine::Vec2{200, 300}));
    const std::string rest = {s[17].first, s[18].first, s[19].first, s[20].first, s[21].first};
    EXPECT_EQ(rest, "bmebe");
    EXPECT_EQ(s[19].second, (engine::Vec2{9, 10}));
}

// A drag through several points goes along them at one speed, corner by corner.
TEST_F(ScriptDriverTest, ADragThroughSeveralPointsFollowsThemAtOneSpeed) {
    TouchLog* raw = &showTouchLog();
    ScriptDriver d(hooks());
    // 100 points right, then 200 up: 30 frames, the corner at frame 10.
    ASSERT_TRUE(d.loadText("path", "drag 0 0 100 0 100 200 0.5\n"));
    EXPECT_EQ(play(d), 30);
    const auto& s = raw->seen;
    ASSERT_EQ(s.size(), 1u + 30u + 1u);
    EXPECT_EQ(s[0].second, (engine::Vec2{0, 0}));
    EXPECT_NEAR(s[5].second.x, 50, 1e-3);
    EXPECT_NEAR(s[5].second.y, 0, 1e-3);
    EXPECT_NEAR(s[10].second.x, 100, 1e-3);
    EXPECT_NEAR(s[20].second.y, 100, 1e-3);
    EXPECT_NEAR(s[20].second.x, 100, 1e-3);
    EXPECT_EQ(s[31].first, 'e');
    EXPECT_EQ(s[31].second, (engine::Vec2{100, 200}));
}

// Bad lines stop the script before anything runs (status 2); failed
// commands stop it where they are (status 3); both name file and line.
TEST_F(ScriptDriverTest, BadScriptsAndFailedCommandsNameFileLineAndReason) {
    struct Case {
        const char* script;
        int code;
        const char* error;  // start of the message
        int clicks;         // taps that ran before the end
    };
    const Case cases[] = {
        {"tap-name button\njump 1 2\n", 2, "s:2: unknown command 'jump'", 0},
        {"wait\n", 2, "s:1: wait: needs 1 number", 0},
        {"wait -1\n", 2, "s:1: wait: seconds must not be negative", 0},
        {"tap 1\n", 2, "s:1: tap: needs 2 numbers", 0},
        {"tap 1 y\n", 2, "s:1: tap: 'y' is not a number", 0},
        {"drag 1 2 3 4\n", 2, "s:1: drag: needs two or more points X Y and the seconds", 0},
        {"drag 1 2 3 4 5 6\n", 2, "s:1: drag: needs two or more points X Y and the seconds", 0},
        {"key nokey\n", 2, "s:1: key: unknown key 'nokey'", 0},
        {"tap-image a.png -1\n", 2, "s:1: tap-image: index '-1'", 0},
        {"tap-text \"open\n", 2, "s:1: unterminated quote", 0},
        {"quit now\n", 2, "s:1: quit: takes no arguments", 0},
        {"tap-name button\n# fine\nexpect-scene MainMenu\ntap-name button\n", 3,
         "s:3: expect-scene: the scene shown is engine::EngineTestScene, not MainMenu", 1},
        {"tap-image engine_test/none.png\n", 3, "s:1: tap-image: no visible node with picture", 0},
        {"tap-name button 1\n", 3, "s:1: tap-name: no visible node with name 'button' at index 1", 0},
        {"dump no-such-folder/x.json\n", 3, "s:1: dump: cannot write", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Harness h(sdlConfig());
        engine::EngineTestApp app;
        ASSERT_TRUE(h.launch(app));
        ScriptDriver d;
        if (d.loadText("s", c.script)) {
            while (d.runDue(true) == ScriptDriver::Status::Running) h.frames(1);
        }
        EXPECT_EQ(d.status(), ScriptDriver::Status::Failed);
        EXPECT_EQ(d.exitCode(), c.code);
        EXPECT_EQ(d.error().rfind(c.error, 0), 0u) << d.error();
        auto* s = dynamic_cast<engine::EngineTestScene*>(h.scene()->getChildren().front().get());
        EXPECT_EQ(s->clicks(), c.clicks);
    }
}

TEST_F(ScriptDriverTest, ExpectSceneTakesTheClassWithOrWithoutItsNamespace) {
    ScriptDriver d(hooks());
    ASSERT_TRUE(d.loadText("s", "expect-scene EngineTestScene\nexpect-scene engine::EngineTestScene\n"));
    play(d);
    EXPECT_EQ(d.exitCode(), 0) << d.error();
}

// A shot draws the frame now and hands its pixels over; a dump writes the
// running scene's tree, to standard output as one line for "-".
TEST_F(ScriptDriverTest, ShotsAndDumpsShowTheSceneAsItIsNow) {
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    std::vector<std::string> lines;
    ScriptDriver::Hooks k = hooks();
    k.savePng = [&](const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
        EXPECT_EQ(path, "frame.png");
        shot = rgba;
        w = width;
        h = height;
        return true;
    };
    k.writeLine = [&](const std::string& line) { lines.push_back(line); };
    ScriptDriver d(k);
    ASSERT_TRUE(d.loadText("s", "tap-name button\nshot frame.png\ndump -\n"));
    play(d);
    ASSERT_EQ(d.exitCode(), 0) << d.error();
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 768);
    // The plain four-colour sprite: red top-left quadrant around (168, 152) in frame pixels.
    const auto px = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
        return std::vector<int>{shot[i], shot[i + 1], shot[i + 2]};
    };
    EXPECT_EQ(px(168, 152), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(px(232, 184), (std::vector<int>{255, 255, 0}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_EQ(lines[0], engine::dumpRunningScene());
    const test::Json dump = test::parseJson(lines[0]);
    EXPECT_EQ(dump.at("children").at(0).at("class").get<std::string>(), "engine::EngineTestScene");
}

// The frame loop stands still in the background (engine time does not
// move while the script's wait runs), and audio is paused and resumed.
TEST_F(ScriptDriverTest, BackgroundStopsTheFrameLoopUntilForeground) {
    ScriptDriver d(hooks());
    ASSERT_TRUE(d.loadText("s", "wait 0.5\nbackground\nwait 2\nforeground\nwait 0.5\n"));
    EXPECT_EQ(play(d), 30 + 120 + 30);
    EXPECT_NEAR(h_.time(), 1.0, 1e-9);
    EXPECT_EQ(h_.events("audio-pause-all").size(), 1u);
    EXPECT_EQ(h_.events("audio-resume-all").size(), 1u);
    EXPECT_TRUE(h_.director().isAnimating());
}

// Lines read from a stream run as they arrive; the run waits for the next
// line, and ends with the stream.
TEST_F(ScriptDriverTest, StreamCommandsRunAsTheyArrive) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ScriptDriver d(hooks());
    d.readStream(fds[0], "stdin");
    EXPECT_EQ(d.runDue(false), ScriptDriver::Status::Running);  // nothing yet, nothing waits
    const std::string first = "tap-name button\n";
    ASSERT_EQ(write(fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string more = "tap-name button\nwait 0.1\n";
        EXPECT_EQ(write(fds[1], more.data(), more.size()), static_cast<ssize_t>(more.size()));
        close(fds[1]);
    });
    // Blocks until both taps and the wait have arrived.
    EXPECT_EQ(play(d), 6);
    later.join();
    close(fds[0]);
    EXPECT_EQ(d.status(), ScriptDriver::Status::Done);
    EXPECT_EQ(scene()->clicks(), 2);
}

TEST_F(ScriptDriverTest, AStreamLineThatIsBadEndsTheRunAtThatLine) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ScriptDriver d(hooks());
    d.readStream(fds[0], "-");
    const std::string text = "tap-name button\nfly away\ntap-name button\n";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    play(d);
    close(fds[0]);
    EXPECT_EQ(d.exitCode(), 2);
    EXPECT_EQ(d.error(), "-:2: unknown command 'fly'");
    EXPECT_EQ(scene()->clicks(), 1);
}
