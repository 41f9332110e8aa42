#include "shell/GameApp.h"

#include "engine/director.h"
#include "engine/engine.h"
#include "shell/AppConfig.h"
#include "shell/DecodeAheadPlan.h"
#include "shell/HelloWorld.h"
#include "shell/MyHelper.h"
#include "shell/SaveNotice.h"

namespace {

constexpr engine::Size kDesignSize{1280.f, 768.f};

}  // namespace

GameApp::~GameApp() {
    // The engine may already be gone when this object is destroyed, so its existence is checked
    // before get().
    if (engine::Engine::exists()) engine::Engine::get().audio().shutdown();
}

engine::SurfaceAttributes GameApp::surfaceAttributes() {
    engine::SurfaceAttributes attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisamples = 0;
    return attrs;
}

bool GameApp::applicationDidFinishLaunching() {
    auto& eng = engine::Engine::get();
    AppConfig::load(eng.files());
    auto* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    const engine::Size frame = director->getFrameSize();
    // Wider than 5:3: the height fills the screen, else the width does;
    // either way the whole design area stays visible.
    const auto policy = frame.height / kDesignSize.height < frame.width / kDesignSize.width
                            ? engine::ResolutionPolicy::FixedHeight
                            : engine::ResolutionPolicy::FixedWidth;
    director->setDesignResolutionSize(kDesignSize.width, kDesignSize.height, policy);
    MyHelper::SetDesignResolutionSize(kDesignSize);

    // A parent hears once, over any screen, when the child's progress cannot be saved.
    watchSaving(eng.settings());
    eng.spriteFrames().addSpriteFramesWithFile("lagu/subtitle.plist");
    eng.textures().setDecodeAheadPlan(decodeAheadPlan());
    director->runWithScene(HelloWorld::createScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    // The microphone is never held in the background (a hidden page, a call):
    // a take cut off is recorded again.
    auto& mic = engine::Engine::get().capture();
    if (mic.capturing()) mic.stop();
    engine::Director::getInstance()->stopAnimation();
    engine::Engine::get().audio().pauseAll();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::Engine::get().audio().resumeAll();
}
