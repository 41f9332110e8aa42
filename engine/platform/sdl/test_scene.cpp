// The engine's test scene: its layout, its button and its key log.
// Limitations: labels use the Debian fonts found when the build was
// configured, else the app's own fonts if they are on the search path.
// Dependencies: the engine core.
#include "sdl/test_scene.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

#ifndef LM_ENGINE_TEST_RESOURCES
#define LM_ENGINE_TEST_RESOURCES ""
#endif
#ifndef LM_TEST_SCENE_LATIN_FONT
#define LM_TEST_SCENE_LATIN_FONT ""
#endif
#ifndef LM_TEST_SCENE_ARABIC_FONT
#define LM_TEST_SCENE_ARABIC_FONT ""
#endif

namespace engine {

namespace {

// Debian's fonts found when the build was configured, else the app's own.
// Only looked for: the text backend reads the file.
std::string font(bool arabic) {
    const std::string found = arabic ? LM_TEST_SCENE_ARABIC_FONT : LM_TEST_SCENE_LATIN_FONT;
    // The path was fixed at build time, so the file may be missing where the program runs;
    // checking here lets that case fall through to the app's font.
    if (!found.empty() && Engine::get().files().isFileExist(found)) return found;
    return arabic ? "fonts/trado.ttf" : "fonts/Marker Felt.ttf";
}

}  // namespace

std::string engineTestSceneResources() { return LM_ENGINE_TEST_RESOURCES; }

std::shared_ptr<Scene> EngineTestScene::scene() {
    auto s = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (auto layer = create()) s->addChild(layer);
    return s;
}

std::shared_ptr<EngineTestScene> EngineTestScene::create() { return makeNode<EngineTestScene>(); }

bool EngineTestScene::init() {
    if (!Layer::init()) return false;
    Director& d = Engine::get().director();
    const Size vs = d.getVisibleSize();
    // Centres the 1280 x 768 layout in whatever is visible: at 1600 x 768 this is (160, 0), so the
    // title's x of 640 lands at 800, the middle. Positions below need it added to stay together.
    const Vec2 off{(vs.width - 1280.f) * 0.5f, (vs.height - 768.f) * 0.5f};

    addChild(LayerColor::create(Color4B{30, 30, 60, 255}), -1);

    // Four colours, so that a screenshot shows any turn or mirror.
    auto plain = Sprite::create("engine_test/quadrants.png");
    plain->setPosition(off + Vec2{200, 600});
    plain->setScale(2.f);
    addChild(plain, 0, "quadrants");

    auto turned = Sprite::create("engine_test/quadrants.png");
    turned->setPosition(off + Vec2{420, 600});
    turned->setScale(2.f);
    turned->setRotation(90.f);
    turned->setFlippedX(true);
    addChild(turned, 0, "turned");

    auto title = Label::createWithTTF("Lentera Mengaji", font(false), 48.f);
    title->setPosition(off + Vec2{640, 720});
    addChild(title, 0, "title");

    auto arabic = Label::createWithTTF("\xD8\xA8\xD9\x8E \xD8\xA8\xD9\x90 \xD8\xA8\xD9\x8F", font(true), 72.f);
    arabic->enableOutline(Color4B{255, 200, 0, 255}, 3);
    arabic->setPosition(off + Vec2{900, 600});
    addChild(arabic, 0, "arabic");

    auto button = Button::create("engine_test/button.png", "engine_test/button_pressed.png");
    button->setPosition(off + Vec2{640, 330});
    // The listener holds a plain this, since an owning pointer would tie layer, button and
    // listener in a cycle. status_ is still null here and is set further down, before init returns
    // and a click can arrive.
    button->addClickEventListener([this](Node*) {
        ++clicks_;
        log("engine test scene: button clicked (%d)", clicks_);
        status_->setString("clicked " + std::to_string(clicks_));
    });
    addChild(button, 0, "button");

    auto status = Label::createWithTTF("clicked 0", font(false), 32.f);
    status->setPosition(off + Vec2{640, 220});
    // Kept without ownership: the label lives on as a child of this layer, so removing that child
    // must also clear status_.
    status_ = status.get();
    addChild(status, 0, "status");

    auto spinner = Sprite::create("engine_test/spinner.png");
    spinner->setPosition(off + Vec2{1100, 330});
    // A full turn every two seconds ends at the angle it began with, so the repeats join without a
    // jump.
    spinner->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
    addChild(spinner, 0, "spinner");

    setKeyboardEnabled(true);
    return true;
}

void EngineTestScene::onKeyReleased(KeyCode code) {
    log("engine test scene: key %d released", static_cast<int>(code));
}

bool EngineTestApp::applicationDidFinishLaunching() {
    Director& d = Engine::get().director();
    d.setDisplayStats(false);
    d.setAnimationInterval(1.0 / 60.0);
    const Size f = d.getFrameSize();
    // The smaller of the two scales wins, so the whole design stays visible. A 1920 x 1080 frame
    // gives 1.41 against 1.5: the height is fixed and the width grows to about 1365. A 1024 x 768
    // frame gives 1.0 against 0.8: the width is fixed and the height grows to 960.
    d.setDesignResolutionSize(1280.f, 768.f,
                              f.height / 768.f < f.width / 1280.f ? ResolutionPolicy::FixedHeight
                                                                  : ResolutionPolicy::FixedWidth);
    // Must follow the design resolution, because init reads the visible size to place its nodes.
    d.runWithScene(EngineTestScene::scene());
    return true;
}

void EngineTestApp::applicationDidEnterBackground() {
    Engine::get().director().stopAnimation();
    Engine::get().audio().pauseAll();
}

// Undoes both steps of applicationDidEnterBackground; anything else stopped there needs its
// counterpart here.
void EngineTestApp::applicationWillEnterForeground() {
    Engine::get().director().startAnimation();
    Engine::get().audio().resumeAll();
}

}  // namespace engine
