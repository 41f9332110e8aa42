/*
 * Puts a short text panel over a menu when the engine has no sound. The static entry point decides
 * whether to show it and adds it to the menu; init builds the panel and starts a timed sequence
 * that ends by removing the layer. A tap cuts that sequence short with a quicker fade.
 */
#include "shell/SoundNotice.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/scale9_sprite.h"
#include "shell/MyAudioManager.h"

using namespace engine;

bool SoundNotice::showIfSilent(Node& menu) {
    // The order matters: the notice is taken only once sound is known to be missing.
    if (!Engine::get().soundUnavailable() || !MyAudioManager::getInstance()->takeSilenceNotice()) return false;
    auto notice = makeNode<SoundNotice>();
    if (!notice) return false;
    menu.addChild(notice, 10);
    return true;
}

bool SoundNotice::init() {
    if (!Layer::init()) return false;
    setName("sound_notice");
    const Size vs = Director::getInstance()->getVisibleSize();

    // The gift dropdown's panel and the cards' ink: the menu's own look.
    auto label = Label::createWithTTF(kText, "fonts/po.ttf", 34);
    label->setTextColor(Color4B{0x3B, 0x2F, 0x55, 0xFF});
    const Size text = label->getContentSize();
    auto panel = Scale9Sprite::create("menu/gift/dropdown.png");
    // Sized from the text, leaving 32 units on each side and 18 above and below.
    panel->setContentSize({text.width + 64.f, text.height + 36.f});
    panel->setPosition(vs.width * 0.5f, 70.f);
    label->setPosition(panel->getContentSize().width * 0.5f, panel->getContentSize().height * 0.5f);
    panel->addChild(label);
    addChild(panel);

    setOpacity(0);
    runAction(Sequence::create(FadeIn::create(0.3f), DelayTime::create(kShownSeconds), FadeOut::create(0.5f),
                               RemoveSelf::create()));
    setTouchEnabled(true);
    return true;
}

bool SoundNotice::onTouchBegan(Touch&) {
    if (!leaving_) {
        leaving_ = true;
        // Stops the timed sequence, so its fades do not run against this one.
        stopAllActions();
        runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create()));
    }
    return false;  // the tap still reaches the menu
}
