/*
 * Plays the splash as a chain of timed stages. init() shows the logo, whose action sequence calls
 * Tumbo(); that starts the mascot animation, whose own sequence calls GoToMenu(). Each stage
 * starts the next by a fixed delay and not by the end of a sound or animation, so a longer
 * recording needs a longer delay.
 */
#include "shell/HelloWorld.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "engine/transition.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"

using namespace engine;

std::shared_ptr<Scene> HelloWorld::createScene() { return makeSceneWith<HelloWorld>(); }

bool HelloWorld::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->preloadSfx(*this, {"sound/wrenharbor.mp3", "sound/tumbo.mp3"});
    auto* director = Director::getInstance();
    visibleSize_ = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    // Half of what the visible area has beyond 1280x768, which keeps positions given in design
    // units centred. A visible width of 1380 gives an x offset of 50.
    designOffset_ = Vec2{visibleSize_.width - 1280.f, visibleSize_.height - 768.f} * 0.5f;

    auto background = DrawNode::create();
    background->drawSolidRect({0.f, 0.f}, {visibleSize_.width, visibleSize_.height}, Color4F{1.f, 1.f, 1.f, 1.f});
    addChild(background);

    auto logo = Sprite::create("wrenharbor.png");
    logo->setPosition(origin + Vec2{visibleSize_.width, visibleSize_.height} * 0.5f);
    // Starts at nothing so that the half-second scale below makes the logo pop up.
    logo->setScale(0.f);
    logo->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
    MyAudioManager::getInstance()->playSfx("sound/wrenharbor.mp3");
    // Runs alongside the scaling, so the 2.5 s count from the start of the splash. The fade has no
    // duration: the logo vanishes at once and the next stage follows.
    logo->runAction(Sequence::create(DelayTime::create(2.5f), EaseBackIn::create(FadeOut::create(0.f)),
                                     CallFunc::create([this] { Tumbo(); })));
    logo_ = logo.get();
    addChild(logo);
    return true;
}

void HelloWorld::Tumbo() {
    auto intro = Timeline::createNode("lentera.csb");
    intro->setPosition(designOffset_ + Vec2{720.f, 300.f});
    intro->setScale(1.3f);
    addChild(intro);
    auto timeline = Timeline::createTimeline("lentera.csb");
    // The node and its timeline are created separately from the same file; the timeline has to run
    // on the node before it can move it.
    intro->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    MyAudioManager::getInstance()->playSfx("sound/tumbo.mp3");
    // The mascot gets 4 s from here, then disappears at once before the scene change begins.
    intro->runAction(Sequence::create(DelayTime::create(4.0f), EaseBackIn::create(FadeOut::create(0.f)),
                                      CallFunc::create([this] { GoToMenu(); })));
    intro_ = intro.get();
}

void HelloWorld::GoToMenu() {
    Director::getInstance()->replaceScene(TransitionFade::create(2.0f, MainMenu::createScene()));
}
