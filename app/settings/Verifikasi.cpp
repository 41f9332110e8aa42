/*
 * Asks for a given digit to be tapped a given number of times in a row before the settings open.
 * init draws both numbers, shows them as pictures and brings in three digit buttons that report to
 * CheckCallBack. That method keeps the streak and calls open when the count is reached; open plays
 * the closing animations and then replaces the scene. Going back leads to the main menu instead.
 */
#include "settings/Verifikasi.h"

#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/Feedback.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// One digit button: where it stands in the 1280 x 768 design, its tilt, and the seconds it waits
// before growing.
struct DigitButton {
    int digit;
    Vec2 position;  // design coordinates
    float rotation;
    float delay;
};
// In the order they are added.
constexpr DigitButton kDigitButtons[] = {
    {2, {903.f, 477.f}, 0.f, 0.7f},
    {3, {1104.f, 351.f}, 30.f, 0.8f},
    {1, {716.f, 351.f}, -30.f, 0.6f},
};

}  // namespace

std::shared_ptr<Scene> Verifikasi::createScene() { return makeSceneWith<Verifikasi>(); }

bool Verifikasi::init() {
    if (!Layer::init()) return false;
    visibleSize_ = Director::getInstance()->getVisibleSize();
    const Size vs = visibleSize_;
    // Half of the extra space on both axes, so the design stays centred: 1600 x 900 gives (160,
    // 66). It turns negative on a smaller visible area.
    designOffset_ = Vec2{vs.width - 1280.f, vs.height - 768.f} * 0.5f;
    const Vec2 d = designOffset_;
    setKeyboardEnabled(true);

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    addChild(bg);

    auto title = Sprite::create("menu/verifikasi/khusus-ortu.png");
    const float th = title->getContentSize().height;
    // Half its height above the top edge, just out of view; it drops until its upper edge is 10
    // below the top.
    title->setPosition(vs.width * 0.5f, vs.height + th * 0.5f);
    title->runAction(EaseBounceOut::create(MoveTo::create(1.0f, {vs.width * 0.5f, vs.height - th * 0.5f - 10.f})));
    title_ = title.get();
    addChild(title);

    auto& random = Engine::get().random();
    // These numbers pick the pictures below as well as the test in CheckCallBack, so a wider range
    // also needs more pictures, and more buttons for the digit. Digit 2 with count 4 shows "2.png"
    // and "n4.png".
    digit_ = random.range(1, 3);
    count_ = random.range(3, 5);

    auto panel = Sprite::create("menu/verifikasi/text.png");
    panel->setPosition(d.x + 345.f, d.y + 372.f);
    const float ph = panel->getContentSize().height;
    auto digitPicture = Sprite::create("menu/verifikasi/" + _Helper::ToString(digit_) + ".png");
    digitPicture->setPosition(116.f, ph * 0.5f + 6.f);
    panel->addChild(digitPicture);
    auto countPicture = Sprite::create("menu/verifikasi/n" + _Helper::ToString(count_) + ".png");
    countPicture->setPosition(277.f, ph * 0.5f);
    panel->addChild(countPicture);
    // Scale 0 hides the panel, with both pictures on it, until its action starts after 0.5 s.
    panel->setScale(0.f);
    panel->runAction(
        Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(1.0f, 1.0f))));
    panel_ = panel.get();
    addChild(panel);

    for (const DigitButton& spec : kDigitButtons) {
        const std::string name = "angka" + _Helper::ToString(spec.digit);
        auto button = Button::create("menu/verifikasi/" + name + ".png");
        button->setName(name);
        button->setPosition(d.x + spec.position.x, d.y + spec.position.y);
        button->setRotation(spec.rotation);
        button->setScale(0.f);
        const int digit = spec.digit;
        button->addClickEventListener([this, digit](Node*) { CheckCallBack(digit); });
        button->runAction(
            Sequence::create(DelayTime::create(spec.delay), EaseBackOut::create(ScaleTo::create(1.0f, 0.8f))));
        // Stored by digit and not by order of creation, which is 2, 3, 1, so that open can close
        // them as 1, 2, 3.
        digits_[static_cast<size_t>(digit - 1)] = button.get();
        addChild(button);
    }

    auto back = Button::create("stage/b_back.png", "stage/b_back.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setPosition(-b.width, vs.height + b.height);
    back->runAction(
        EaseBackOut::create(MoveTo::create(1.0f, {b.width * 0.5f + 10.f, vs.height - 10.f - b.height * 0.5f})));
    back->addClickEventListener([this](Node*) { backClick(); });
    back_ = back.get();
    addChild(back);

    _Helper::KLIKBUTTON = 1;
    MyAudioManager::getInstance()->stopAllSfx();
    return true;
}

// A wrong digit throws the whole streak away. With digit 2 and count 3, the taps 2, 2, 1, 2, 2, 2
// give 1, 2, 0, 1, 2, 3, and the last one opens the settings.
void Verifikasi::CheckCallBack(int digit) {
    settings::playTouch();
    if (digit != digit_) {
        streak_ = 0;
        return;
    }
    ++streak_;
    // Equality rather than "at least": one more right tap during the closing animation makes the
    // streak 4 of 3 and does not start open again.
    if (streak_ == count_) open();
}

// Times the exit so that the pieces leave one after another: the title is gone after 1.0 s, the
// panel after 1.5 s, and the digits after 1.6, 1.7 and 1.8 s.
void Verifikasi::open() {
    const Size vs = visibleSize_;
    const float th = title_->getContentSize().height;
    title_->runAction(EaseBounceOut::create(MoveTo::create(1.0f, {vs.width * 0.5f, vs.height + th * 0.5f})));
    // Builds a new sequence at every call, so the nodes do not share one action and its progress.
    auto shrink = [](float delay) {
        return Sequence::create(DelayTime::create(delay), EaseBackIn::create(ScaleTo::create(1.0f, 0.f)));
    };
    panel_->runAction(shrink(0.5f));
    digits_[0]->runAction(shrink(0.6f));
    digits_[1]->runAction(shrink(0.7f));
    digits_[2]->runAction(Sequence::create(shrink(0.8f), DelayTime::create(0.1f)));
    const Size b = back_->getContentSize();
    // The scene change hangs on the end of this sequence, 0.8 + 1.0 = 1.8 s after the start, when
    // the last digit has just shrunk. A longer animation elsewhere would be cut off unless this
    // one grows too.
    back_->runAction(Sequence::create(
        DelayTime::create(0.8f), EaseBackOut::create(MoveTo::create(1.0f, {-b.width, vs.height + b.height})),
        CallFunc::create([] { Director::getInstance()->replaceScene(Setting::createScene()); })));
}

void Verifikasi::backClick() {
    settings::playTouch();
    if (_Helper::KLIKBUTTON == 1) pressAnimation(back_);
    // Starts the fade at once, without waiting for the press animation, which plays on during the
    // transition.
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, MainMenu::createScene()));
}

void Verifikasi::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backClick(); });
}
