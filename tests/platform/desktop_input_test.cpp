// The desktop side of input and flags: SDL events become touches in scene
// points, key codes and background/foreground; flags parse or fail naming
// the flag.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/layer.h"
#include "sdl/desktop_runner.h"
#include "sdl/sdl_input.h"
#include "support/harness.h"

using engine::KeyCode;
using engine::Vec2;

namespace {

// Stores each phase as a letter beside its scene point, and each key as true for press or false
// for release, in order of arrival. The tests can then check order, place and count in one go.
class Recorder : public engine::Layer {
public:
    static std::shared_ptr<Recorder> make() {
        auto r = engine::makeNode<Recorder>();
        r->setTouchEnabled(true);
        r->setKeyboardEnabled(true);
        return r;
    }
    bool onTouchBegan(engine::Touch& t) override {
        // The answer true takes the touch; the tests expect its later phases to arrive here too.
        touches.push_back({'b', t.getLocation()});
        return true;
    }
    void onTouchMoved(engine::Touch& t) override { touches.push_back({'m', t.getLocation()}); }
    void onTouchEnded(engine::Touch& t) override { touches.push_back({'e', t.getLocation()}); }
    void onTouchCancelled(engine::Touch& t) override { touches.push_back({'c', t.getLocation()}); }
    void onKeyPressed(KeyCode k) override { keys.push_back({true, k}); }
    void onKeyReleased(KeyCode k) override { keys.push_back({false, k}); }
    std::vector<std::pair<char, Vec2>> touches;
    std::vector<std::pair<bool, KeyCode>> keys;
};

// The type chooses press or release. Passing SDL_TOUCH_MOUSEID as `which` marks the event as one
// SDL made up from a finger; the default 0 stands for a real mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// No button state is filled in, so whether a motion belongs to a held press must be known from the
// button events handled before it.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger places as fractions of the window from 0 to 1, not as pixels, so these take
// another route to scene points than the mouse does.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL sends window changes under one event type and tells them apart by this second field.
// Application and quit events have types of their own and are built where they are used.
SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class DesktopInputTest : public ::testing::Test {
protected:
    // A 640 x 400 frame showing 1280 x 800 points (fixed width): one pixel = two points.
    DesktopInputTest() : h_(engine::Size{640, 400}) {}
    void SetUp() override {
        // Fixed width sets the scale to 640 / 1280 = 0.5, so the height shown is 400 / 0.5 = 800
        // and not the 768 asked for. The expected y values below are therefore measured from 800.
        h_.director().setDesignResolutionSize(1280, 768, engine::ResolutionPolicy::FixedWidth);
        auto scene = engine::Scene::create();
        auto r = Recorder::make();
        // A bare pointer: the scene has to keep the recorder alive for as long as a test reads it.
        rec_ = r.get();
        scene->addChild(r);
        h_.run(scene);
    }
    test::Harness h_;
    Recorder* rec_ = nullptr;
    int background_ = 0, foreground_ = 0, fullscreen_ = 0, quit_ = 0;
    // The handlers go in by position: background, foreground, fullscreen, quit. They write to the
    // counters through `this`, so the counters are declared first and outlive the input object.
    engine::SdlInput input_{{[this] { ++background_; }, [this] { ++foreground_; }, [this] { ++fullscreen_; },
                             [this] { ++quit_; }}};
};

}  // namespace

// Frame pixels (y down) become scene points (y up) through the screen fit.
TEST_F(DesktopInputTest, MouseBecomesOneTouchInScenePoints) {
    input_.handle(mouseMotion(10, 10));  // not pressed: nothing
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    input_.handle(mouseMotion(110, 60));
    input_.handle(mouseButton(SDL_MOUSEBUTTONUP, 120, 70));
    // Touch screens' made-up mouse events are left to the finger events.
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
    // Neither the hover before the press nor the made-up press after the release may leave an
    // entry. The check is an ASSERT because the lines below index into the list.
    ASSERT_EQ(rec_->touches.size(), 3u);
    // Pixel (100, 50) gives x = 100 * 2 = 200 and y = 800 - 50 * 2 = 700.
    EXPECT_EQ(rec_->touches[0], (std::pair<char, Vec2>{'b', {200, 700}}));
    EXPECT_EQ(rec_->touches[1], (std::pair<char, Vec2>{'m', {220, 680}}));
    EXPECT_EQ(rec_->touches[2], (std::pair<char, Vec2>{'e', {240, 660}}));
}

// The first finger is the touch; a second one is ignored while it is down.
TEST_F(DesktopInputTest, FirstFingerIsTheOnlyTouch) {
    input_.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    input_.handle(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
    input_.handle(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f));
    input_.handle(finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f));
    // Lifting the ignored finger must not end the touch; only the id that began it can, which the
    // next event does.
    input_.handle(finger(SDL_FINGERUP, 8, 0.2f, 0.2f));
    input_.handle(finger(SDL_FINGERUP, 7, 0.75f, 0.5f));
    ASSERT_EQ(rec_->touches.size(), 3u);
    // (0.5, 0.25) gives x = 0.5 * 1280 = 640 and y = (1 - 0.25) * 800 = 600.
    EXPECT_EQ(rec_->touches[0], (std::pair<char, Vec2>{'b', {640, 600}}));
    EXPECT_EQ(rec_->touches[1], (std::pair<char, Vec2>{'m', {960, 400}}));
    EXPECT_EQ(rec_->touches[2], (std::pair<char, Vec2>{'e', {960, 400}}));
}

TEST_F(DesktopInputTest, KeysMapToEngineCodesWithEscapeAndAndroidBackAsBack) {
    // Both Escape and Android's back key give Back, while Backspace keeps a code of its own. F1
    // stands for the keys without a mapping, which give None.
    const struct {
        SDL_Keycode sym;
        KeyCode code;
    } cases[] = {{SDLK_ESCAPE, KeyCode::Back},  {SDLK_AC_BACK, KeyCode::Back}, {SDLK_BACKSPACE, KeyCode::Backspace},
                 {SDLK_RETURN, KeyCode::Enter}, {SDLK_a, KeyCode::A},         {SDLK_z, KeyCode::Z},
                 {SDLK_0, KeyCode::Num0},       {SDLK_LEFT, KeyCode::Left},   {SDLK_F1, KeyCode::None}};
    for (const auto& c : cases) EXPECT_EQ(engine::SdlInput::keyCode(c.sym), c.code) << c.sym;
    // Pins the number itself: renumbering the enum would pass the name checks above but fail here.
    EXPECT_EQ(static_cast<int>(engine::SdlInput::keyCode(SDLK_ESCAPE)), 6);

    input_.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input_.handle(key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat: not a new press
    input_.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    // A release is passed on even though no press of this key came before it.
    input_.handle(key(SDL_KEYUP, SDLK_BACKSPACE));
    input_.handle(key(SDL_KEYDOWN, SDLK_F11));  // the window's, not the scene's
    input_.handle(key(SDL_KEYUP, SDLK_F11));
    const std::vector<std::pair<bool, KeyCode>> want = {
        {true, KeyCode::Back}, {false, KeyCode::Back}, {false, KeyCode::Backspace}};
    EXPECT_EQ(rec_->keys, want);
    // The F11 press counts once and its release adds nothing.
    EXPECT_EQ(fullscreen_, 1);
}

// Minimised or hidden (or the phone's "will enter background") runs the
// background handler once; restored, the foreground one; a held touch is
// cancelled on the way out.
TEST_F(DesktopInputTest, WindowComingsAndGoingsRunBackgroundAndForeground) {
    input_.handle(window(SDL_WINDOWEVENT_SHOWN));  // shown at start: already in the foreground
    EXPECT_EQ(foreground_, 0);
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    input_.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    // Minimising has already moved the input to the background, so hiding the window as well must
    // not run the handler again.
    input_.handle(window(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_EQ(background_, 1);
    EXPECT_TRUE(input_.inBackground());
    // The press and its cancel, with no end: the touch held at (100, 50) is called off, not
    // finished as a tap.
    ASSERT_EQ(rec_->touches.size(), 2u);
    EXPECT_EQ(rec_->touches[1].first, 'c');
    input_.handle(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(foreground_, 1);
    SDL_Event app{};
    // The phone's events share the foreground or background state with the window's, so this round
    // trip raises each counter from 1 to 2.
    app.type = SDL_APP_WILLENTERBACKGROUND;
    input_.handle(app);
    app.type = SDL_APP_DIDENTERFOREGROUND;
    input_.handle(app);
    EXPECT_EQ(background_, 2);
    EXPECT_EQ(foreground_, 2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input_.handle(quit);
    EXPECT_EQ(quit_, 1);
}

TEST(DesktopFlags, GoodFlagsFillTheOptions) {
    engine::DesktopOptions o;
    std::string error;
    // Mixes both spellings, "--flag value" and "--flag=value". A lone "-" is accepted as the value
    // of --script, though it starts with a dash.
    ASSERT_EQ(engine::parseDesktopArgs({"--window-size", "2340x1080", "--fullscreen", "--seed=42", "--data-dir",
                                        "d", "--resources=r", "--headless", "--script", "-", "--trace", "t.jsonl",
                                        "--engine-test-scene"},
                                       o, error),
              engine::ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.width, 2340);
    EXPECT_EQ(o.height, 1080);
    EXPECT_TRUE(o.fullscreen && o.headless && o.engineTestScene && o.seedGiven);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.resources, "r");
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.trace, "t.jsonl");

    engine::DesktopOptions d;
    // No arguments is a valid run and leaves the default window size.
    EXPECT_EQ(engine::parseDesktopArgs({}, d, error), engine::ParseOutcome::Run);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 768);
    // The largest seed, 2^64 - 1, must survive without loss; one more is refused in the bad-flag
    // table.
    EXPECT_EQ(engine::parseDesktopArgs({"--seed", "18446744073709551615"}, d, error), engine::ParseOutcome::Run);
    EXPECT_EQ(d.seed, 18446744073709551615ull);
    // --version settles the outcome before the unknown flag behind it can turn it into an error.
    EXPECT_EQ(engine::parseDesktopArgs({"--version", "--bogus"}, d, error), engine::ParseOutcome::Version);
    EXPECT_EQ(engine::parseDesktopArgs({"--help"}, d, error), engine::ParseOutcome::Help);
}

TEST(DesktopFlags, BackendsAreTheNamedOnesElseTheModesOwn) {
    // --headless changes both defaults, while naming one backend leaves the other at its default.
    // The last row shows that naming what a headless run uses anyway is no conflict.
    const struct {
        std::vector<std::string> args;
        const char* renderer;
        const char* audio;
    } cases[] = {
        {{}, "accelerated", "sdl"},
        {{"--headless"}, "software", "virtual"},
        {{"--renderer", "software"}, "software", "sdl"},
        {{"--audio=virtual"}, "accelerated", "virtual"},
        {{"--headless", "--renderer=software", "--audio", "virtual"}, "software", "virtual"},
    };
    for (const auto& c : cases) {
        engine::DesktopOptions o;
        std::string error;
        ASSERT_EQ(engine::parseDesktopArgs(c.args, o, error), engine::ParseOutcome::Run) << error;
        EXPECT_EQ(engine::rendererName(o), c.renderer);
        EXPECT_EQ(engine::audioName(o), c.audio);
    }
}

TEST(DesktopFlags, BadFlagsGiveOneLineNamingTheFlag) {
    // "0x768" fails because a width of 0 is below 1, and the seed 2^64 must fail rather than wrap
    // to 0. "--trace --headless" does not swallow the next flag as a value, but "-1" is taken as
    // the seed's. An empty "--script=" counts as missing, yet an empty "--renderer=" is judged as
    // a name. The final row puts --headless last, so that conflict cannot be judged when --audio
    // is read.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown flag --bogus"},
        {{"-x"}, "unknown flag -x"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--window-size"}, "--window-size: needs a value"},
        {{"--window-size", "1280"}, "--window-size: '1280' is not WxH with sizes from 1 to 16384"},
        {{"--window-size", "0x768"}, "--window-size: '0x768' is not WxH with sizes from 1 to 16384"},
        {{"--window-size=-5x3"}, "--window-size: '-5x3' is not WxH with sizes from 1 to 16384"},
        {{"--window-size", "99999x1"}, "--window-size: '99999x1' is not WxH with sizes from 1 to 16384"},
        {{"--seed", "abc"}, "--seed: 'abc' is not a whole number from 0 to 2^64-1"},
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 2^64-1"},
        {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number from 0 to 2^64-1"},
        {{"--trace", "--headless"}, "--trace: needs a value"},
        {{"--script="}, "--script: needs a value"},
        {{"--headless=yes"}, "--headless: takes no value"},
        {{"--renderer", "opengl"}, "--renderer: unknown renderer 'opengl' (software or accelerated)"},
        {{"--renderer="}, "--renderer: unknown renderer '' (software or accelerated)"},
        {{"--renderer"}, "--renderer: needs a value"},
        {{"--audio", "pulse"}, "--audio: unknown audio backend 'pulse' (sdl or virtual)"},
        {{"--headless", "--renderer", "accelerated"},
         "--renderer accelerated: a headless run draws with the software renderer only"},
        {{"--audio", "sdl", "--headless"}, "--audio sdl: a headless run plays on the virtual clock only"},
    };
    for (const auto& c : cases) {
        // Fresh options for each row, so an earlier failure cannot colour the next.
        engine::DesktopOptions o;
        std::string error;
        EXPECT_EQ(engine::parseDesktopArgs(c.args, o, error), engine::ParseOutcome::Error) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}
