/*
 * Builds the credits screen and runs its two ways out, to the settings and to the licences. init
 * hangs the texts, the close button and the licences button on the panel, so they rise and sink
 * with it, while the back button belongs to the layer and stays put. Back, close and the back key
 * meet in leave(), which sinks the panel before the scene changes; the licences button fades over
 * with the panel still up. Both ways share leaving_, so the first press decides and later ones do
 * nothing.
 */
#include "settings/Info.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Lisensi.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/Feedback.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

using namespace engine;

// Only what is true: the team made the app under its name, the voices are
// speech synthesis. Fonts and tools are credited in the licences file.
const std::array<std::pair<const char*, const char*>, 5> Info::kCredits = {{
    {"- PRODUSER -", "Tim Lentera Mengaji"},
    {"- ARTIST -", "Tim Lentera Mengaji"},
    {"- PROGRAMMER -", "Tim Lentera Mengaji"},
    {"- COMPOSER -", "Tim Lentera Mengaji"},
    {"- PENGISI SUARA -", "eSpeak NG (suara sintesis)"},
}};

namespace {

constexpr Color4B kCreditColour{128, 57, 39, 255};

}  // namespace

std::shared_ptr<Scene> Info::createScene() { return makeSceneWith<Info>(); }

bool Info::init() {
    if (!Layer::init()) return false;
    visibleSize_ = Director::getInstance()->getVisibleSize();
    const Size vs = visibleSize_;
    setKeyboardEnabled(true);

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    addChild(bg);

    auto panel = Sprite::create("menu/setting/credits.png");
    const Size p = panel->getContentSize();
    // Starts a full panel height below the bottom edge, out of sight, and settles 45 points above
    // the middle of the screen.
    panel->setPosition(vs.width * 0.5f, -p.height);
    panel->runAction(EaseBackOut::create(MoveTo::create(1.0f, {vs.width * 0.5f, vs.height * 0.5f + 45.f})));
    panel_ = panel.get();
    addChild(panel);

    // Each role takes 85 points, its name 35 below its heading. The fifth heading lands at 513 -
    // 340 = 173 and its name at 138, which leaves room for the licences button at 62; a sixth role
    // would not fit without a smaller step.
    for (size_t k = 0; k < kCredits.size(); ++k) {
        const float step = 85.f * static_cast<float>(k);
        auto heading = Label::createWithTTF(kCredits[k].first, "fonts/po.ttf", 30);
        heading->setTextColor(kCreditColour);
        heading->setPosition(273.f, 513.f - step);
        panel_->addChild(heading);
        auto name = Label::createWithTTF(kCredits[k].second, "fonts/po.ttf", 30);
        name->setTextColor(kCreditColour);
        name->setPosition(273.f, 478.f - step);
        panel_->addChild(name);
    }

    auto back = Button::create("stage/b_back.png", "stage/b_back.png", "stage/b_back.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setPosition(b.width * 0.5f + 5.f, vs.height - b.height * 0.5f - 5.f);
    back->addClickEventListener([this](Node*) { backClick(); });
    back_ = back.get();
    addChild(back);

    // backClick reads this shared value: 1 lets the back button show its press. It is set on every
    // entry, since other code can change it.
    _Helper::KLIKBUTTON = 1;

    auto close = Button::create("menu/b_exit.png", "menu/b_exit.png", "menu/b_exit.png");
    const Size c = close->getContentSize();
    close->setName("b_exit");
    // In the panel's own points: just past its right edge, near the top.
    close->setPosition(p.width + c.width * 0.5f + 5.f, p.height - c.height);
    close->addClickEventListener([this](Node*) { closeClick(); });
    close_ = close.get();
    panel_->addChild(close);

    auto licences = Button::create("menu/setting/b_lisensi.png");
    licences->setName("b_lisensi");
    licences->setPosition(p.width * 0.5f, 62.f);
    licences->addClickEventListener([this](Node*) { lisensiClick(); });
    licences_ = licences.get();
    panel_->addChild(licences);

    MyAudioManager::getInstance()->stopAllSfx();
    return true;
}

// The short delay lets the press be seen before the fade starts. The callback captures nothing, so
// it does not depend on this layer's members.
void Info::lisensiClick() {
    if (leaving_) return;
    leaving_ = true;
    settings::playTouch();
    pressAnimation(licences_);
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                                   Director::getInstance()->replaceScene(
                                       TransitionFade::create(0.5f, Lisensi::createScene()));
                               })));
}

// `pressed` is null when the back button should not animate. The guard comes before the sound and
// the moves, so a second press cannot restart the sinking or queue another scene change.
void Info::leave(Button* pressed) {
    if (leaving_) return;
    leaving_ = true;
    settings::playTouch();
    const float h = panel_->getContentSize().height;
    panel_->runAction(EaseBackIn::create(MoveTo::create(1.0f, {visibleSize_.width * 0.5f, -h})));
    pressAnimation(pressed);
    // This delay equals the panel's 1.0 s of sinking, so the settings appear once it is gone.
    // Change the two together.
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] {
                                   Director::getInstance()->replaceScene(Setting::createScene());
                               })));
}

void Info::backClick() { leave(_Helper::KLIKBUTTON == 1 ? back_ : nullptr); }

void Info::closeClick() { leave(close_); }

// Takes the same path as the button, so the key gets the same guard, sound and sinking panel.
void Info::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backClick(); });
}
