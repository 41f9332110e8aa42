/*
 * Runs the parental gate as a small state machine. Right taps are counted in Counting; the last
 * one moves to Settling, and a quiet second later open() runs the caller's action or goes to the
 * settings. A wrong or surplus tap goes through failTry() to Waiting, where a timer named "wait"
 * counts down and returns to Counting with a new instruction. Failures live in the file-wide
 * `tries`, not in the scene, so each new gate must look at them in init() before it accepts taps.
 */
#include "settings/Verifikasi.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/Feedback.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// A fixed spot for a button. The index into kPlaces is the same one used for buttons_ and places_:
// buttons never move, only the digits they show do.
struct Place {
    Vec2 position;  // design coordinates
    float rotation;
    float delay;  // before it grows
};
// In the order the buttons are added.
constexpr Place kPlaces[] = {
    {{903.f, 477.f}, 0.f, 0.7f},
    {{1104.f, 351.f}, 30.f, 0.8f},
    {{716.f, 351.f}, -30.f, 0.6f},
};

// Indexed by the digit itself, so entry 0 is only padding; kCountWords is padded up to 3 in the
// same way. Widening the ranges in drawInstruction() needs new words here.
constexpr const char* kDigitWords[] = {"", "satu", "dua", "tiga"};
constexpr const char* kCountWords[] = {"", "", "", "tiga", "empat", "lima"};
constexpr Color4B kInk{59, 47, 85, 255};
constexpr const char* kFont = "fonts/po.ttf";

// Failed tries outlive the gate's scene: a child who leaves and comes back
// finds the wait where it was.
struct Tries {
    // Failures in a row; picks the wait from kWaits.
    int failures = 0;
    double lastFailure = 0.0;
    // A moment on the clock of now(), not a duration.
    double lockedUntil = 0.0;
};
Tries tries;

// The one clock behind every time kept in `tries`, which is what makes them comparable from one
// scene to the next.
double now() { return Director::getInstance()->getTotalTime(); }

std::string picture(int digit) { return "menu/verifikasi/angka" + _Helper::ToString(digit) + ".png"; }

}  // namespace

std::shared_ptr<Scene> Verifikasi::createScene() { return makeSceneWith<Verifikasi>(); }

std::shared_ptr<Scene> Verifikasi::createSceneFor(std::function<void()> pass, ScreenFactory back) {
    return makeSceneWith<Verifikasi>(std::move(pass), back);
}

// The flag is cleared before the fade starts, so a second tap during the 0.5 s returns at the
// first line instead of opening a second gate.
void Verifikasi::openBehindGate(std::function<void()> pass, ScreenFactory back) {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    MyAudioManager::getInstance()->stopAllSfx();
    settings::playTouch();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, createSceneFor(std::move(pass), back)));
}

// `back` serves twice: as the screen after the link has opened, and as the screen for a parent who
// gives up at the gate.
void Verifikasi::openLinkBehindGate(std::function<void()> link, ScreenFactory back) {
    openBehindGate(
        [link, back] {
            link();
            Director::getInstance()->replaceScene(TransitionFade::create(0.5f, back()));
        },
        back);
}

void Verifikasi::forgetTries() { tries = Tries{}; }

bool Verifikasi::init() {
    if (!Layer::init()) return false;
    visibleSize_ = Director::getInstance()->getVisibleSize();
    const Size vs = visibleSize_;
    designOffset_ = Vec2{vs.width - 1280.f, vs.height - 768.f} * 0.5f;
    const Vec2 d = designOffset_;
    setKeyboardEnabled(true);
    setTouchEnabled(true);

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    addChild(bg);

    auto title = Sprite::create("menu/verifikasi/khusus-ortu.png");
    const float th = title->getContentSize().height;
    title->setPosition(vs.width * 0.5f, vs.height + th * 0.5f);
    title->runAction(EaseBounceOut::create(MoveTo::create(1.0f, {vs.width * 0.5f, vs.height - th * 0.5f - 10.f})));
    title_ = title.get();
    addChild(title);

    auto panel = Sprite::create("menu/verifikasi/text.png");
    panel->setPosition(d.x + 345.f, d.y + 372.f);
    const Size ps = panel->getContentSize();
    auto text = Label::createWithTTF("", kFont, 40, {ps.width - 60.f, 0.f}, TextHAlign::Center, TextVAlign::Center);
    text->setTextColor(kInk);
    text->setName("instruction");
    text->setPosition(ps.width * 0.5f, ps.height * 0.5f + 22.f);
    text_ = text.get();
    panel->addChild(text);
    // Shows the rule about moving digits while counting, and the seconds left while waiting.
    auto hint = Label::createWithTTF("", kFont, 22, {ps.width - 60.f, 0.f}, TextHAlign::Center, TextVAlign::Center);
    hint->setTextColor(kInk);
    hint->setName("hint");
    hint->setPosition(ps.width * 0.5f, 62.f);
    hint_ = hint.get();
    panel->addChild(hint);
    panel->setScale(0.f);
    panel->runAction(
        Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(1.0f, 1.0f))));
    panel_ = panel.get();
    addChild(panel);

    for (size_t place = 0; place < 3; ++place) {
        const Place& at = kPlaces[place];
        // Only a first picture; shufflePlaces() gives each button its real digit and name before
        // init() returns.
        auto button = Button::create(picture(1));
        button->setPosition(d.x + at.position.x, d.y + at.position.y);
        button->setRotation(at.rotation);
        button->setScale(0.f);
        // Captures the place and looks up its digit at the moment of the tap, so the handler stays
        // right after every shuffle.
        button->addClickEventListener([this, place](Node*) { CheckCallBack(places_[place]); });
        button->runAction(
            Sequence::create(DelayTime::create(at.delay), EaseBackOut::create(ScaleTo::create(1.0f, 0.8f))));
        buttons_[place] = button.get();
        addChild(button);
    }

    auto back = Button::create("stage/b_back.png", "stage/b_back.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setPosition(-b.width, vs.height + b.height);
    back->runAction(
        EaseBackOut::create(MoveTo::create(1.0f, {b.width * 0.5f + 10.f, vs.height - 10.f - b.height * 0.5f})));
    back->addClickEventListener([this](Node*) { backClick(); });
    backButton_ = back.get();
    addChild(back);

    // Must come before the lock check below, as it clears the lock too. A last failure at 100 s is
    // forgiven at 701 s but not at 700 s. The longest wait is 60 s, far below kForgetAfter, so
    // this never cuts a wait short.
    if (tries.failures > 0 && now() - tries.lastFailure > kForgetAfter) tries = Tries{};
    drawInstruction();
    shufflePlaces();
    // Comes last because it overwrites the instruction just drawn and dims the buttons just
    // filled.
    if (now() < tries.lockedUntil) startWaiting();

    // backClick() plays its press animation only while this is 1.
    _Helper::KLIKBUTTON = 1;
    MyAudioManager::getInstance()->stopAllSfx();
    return true;
}

void Verifikasi::drawInstruction() {
    auto& random = Engine::get().random();
    digit_ = random.range(1, 3);
    count_ = random.range(3, 5);
    streak_ = 0;
    text_->setString(instruction());
    hint_->setString("Angkanya berpindah setiap ditekan");
    std::string line = instruction();
    std::replace(line.begin(), line.end(), '\n', ' ');
    engine::log("gate: %s", line.c_str());
}

// Digit 3 and count 4 give "Tekan angka tiga", a line break, then "sebanyak empat kali".
std::string Verifikasi::instruction() const {
    return std::string("Tekan angka ") + kDigitWords[digit_] + "\nsebanyak " + kCountWords[count_] + " kali";
}

void Verifikasi::shufflePlaces() {
    auto& random = Engine::get().random();
    // Fisher-Yates from the end: from {1, 2, 3}, drawing 0 and then 1 gives {3, 2, 1}. An element
    // may be swapped with itself, so a shuffle can also leave the order as it was.
    for (int i = 2; i > 0; --i) std::swap(places_[static_cast<size_t>(i)], places_[static_cast<size_t>(random.range(0, i))]);
    showPlaces();
}

void Verifikasi::showPlaces() {
    for (size_t place = 0; place < 3; ++place) {
        const std::string pic = picture(places_[place]);
        buttons_[place]->loadTextures(pic, pic, pic);
        // The name follows the digit, not the place, so looking up "angka2" finds the button that
        // shows 2 now.
        buttons_[place]->setName("angka" + _Helper::ToString(places_[place]));
    }
    engine::log("gate places: %d %d %d", places_[0], places_[1], places_[2]);
}

int Verifikasi::secondsLeft() const {
    if (state_ != State::Waiting) return 0;
    // Rounds up, so 2.2 s left reads 3 and the count reaches 0 only when the wait is over. The
    // tiny subtraction keeps rounding errors from turning 3.0000001 into 4.
    return std::max(0, static_cast<int>(std::ceil(tries.lockedUntil - now() - 1e-6)));
}

// Only Counting and Settling get past the first line. In Settling even the right digit fails: with
// a count of 4, a fifth tap within kSettle undoes the four good ones.
void Verifikasi::CheckCallBack(int digit) {
    if (state_ == State::Opening || state_ == State::Leaving || state_ == State::Waiting) return;
    settings::playTouch();
    if (state_ == State::Settling || digit != digit_) {
        failTry();
        return;
    }
    ++streak_;
    shufflePlaces();
    if (streak_ == count_) {
        state_ = State::Settling;
        // Named so that failTry() and backClick() can cancel it.
        scheduleOnce([this](float) { open(); }, kSettle, "settle");
    }
}

bool Verifikasi::onTouchBegan(Touch& touch) {
    // A tap anywhere while the gate waits to open is one tap too many; back is no tap on the gate.
    if (state_ == State::Settling && !backButton_->getWorldBoundingBox().containsPoint(touch.location)) {
        settings::playTouch();
        failTry();
    }
    return false;
}

void Verifikasi::failTry() {
    // Without this the pending open() would still fire and let the failed try through.
    unschedule("settle");
    const double t = now();
    ++tries.failures;
    tries.lastFailure = t;
    // Failure 1 gives index 0 and 3 s, failure 4 gives 24 s, and from the sixth on it stays at 60
    // s. The count was raised above, so it is at least 1 and the subtraction cannot wrap.
    const size_t step = std::min<size_t>(static_cast<size_t>(tries.failures), kWaits.size()) - 1;
    tries.lockedUntil = t + kWaits[step];
    streak_ = 0;
    startWaiting();
}

// Reached after a failed try and from init() when an earlier visit left a lock. It does not touch
// lockedUntil, so coming back neither restarts nor lengthens the wait.
void Verifikasi::startWaiting() {
    state_ = State::Waiting;
    setButtonsActive(false);
    text_->setString("Belum tepat.\nTunggu sebentar ya...");
    // Called once directly so that the seconds show at once, not at the first timer step.
    tickWait();
    schedule([this](float) { tickWait(); }, 0.f, "wait");
}

void Verifikasi::tickWait() {
    const int left = secondsLeft();
    if (left <= 0) {
        endWaiting();
        return;
    }
    hint_->setString("Coba lagi dalam " + _Helper::ToString(left) + " detik");
}

// The failure count stays, so the next mistake waits longer; a new instruction makes the old one
// useless to repeat.
void Verifikasi::endWaiting() {
    unschedule("wait");
    state_ = State::Counting;
    setButtonsActive(true);
    drawInstruction();
    shufflePlaces();
}

void Verifikasi::setButtonsActive(bool active) {
    for (Button* b : buttons_) {
        b->setEnabled(active);
        b->setOpacity(active ? 255 : 90);
    }
}

void Verifikasi::open() {
    state_ = State::Opening;
    // Passing wipes the record, so the next visit starts again from the shortest wait.
    tries = Tries{};
    const Size vs = visibleSize_;
    const float th = title_->getContentSize().height;
    title_->runAction(EaseBounceOut::create(MoveTo::create(1.0f, {vs.width * 0.5f, vs.height + th * 0.5f})));
    auto shrink = [](float delay) {
        return Sequence::create(DelayTime::create(delay), EaseBackIn::create(ScaleTo::create(1.0f, 0.f)));
    };
    panel_->runAction(shrink(0.5f));
    // Digit buttons 1, 2 and 3 in turn, wherever they stand now.
    for (size_t place = 0; place < 3; ++place) {
        const int digit = places_[place];
        // The delays follow the digit: 0.6 s for 1, 0.7 s for 2, 0.8 s for 3.
        if (digit == 3)
            buttons_[place]->runAction(Sequence::create(shrink(0.8f), DelayTime::create(0.1f)));
        else
            buttons_[place]->runAction(shrink(digit == 1 ? 0.6f : 0.7f));
    }
    const Size b = backButton_->getContentSize();
    std::function<void()> pass = pass_;
    // The back button's exit also carries the scene change, about 1.8 s after the gate opens. The
    // callback holds its own copy of the action and does not reach back into this layer.
    backButton_->runAction(Sequence::create(
        DelayTime::create(0.8f), EaseBackOut::create(MoveTo::create(1.0f, {-b.width, vs.height + b.height})),
        CallFunc::create([pass] {
            if (pass)
                pass();
            else
                Director::getInstance()->replaceScene(Setting::createScene());
        })));
}

void Verifikasi::backClick() {
    if (state_ == State::Leaving) return;
    state_ = State::Leaving;
    // Stops both timers, so neither open() nor endWaiting() can change the state during the fade
    // out. `tries` is left alone.
    unschedule("settle");
    unschedule("wait");
    settings::playTouch();
    if (_Helper::KLIKBUTTON == 1) pressAnimation(backButton_);
    // Without a screen given by the caller, as in createScene(), the way back is the main menu.
    const ScreenFactory back = back_ ? back_ : &MainMenu::createScene;
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, back()));
}

void Verifikasi::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backClick(); });
}
