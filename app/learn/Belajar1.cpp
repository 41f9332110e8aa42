/*
 * Shows one letter card and moves through the alphabet by arrows or by a repeating timer. index_
 * is the shared state: step and Otomatis_time change it, then refresh picture, name and sound from
 * it. It counts from 0 like learn::letterNames, while the letter pictures and sounds in tables are
 * numbered from 1, hence the many index_ + 1. Otomatis switches between the two ways of moving and
 * hides the arrows while the timer runs.
 */
#include "learn/Belajar1.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "learn/Belajar2.h"
#include "learn/LearnCommon.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/SceneFactory.h"

namespace {

constexpr const char* kAutoTimer = "Otomatis_time";

}  // namespace

std::shared_ptr<engine::Scene> Belajar1::createScene() {
    return makeSceneWith<Belajar1>();
}

bool Belajar1::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->setBgmVolume(0.0f);
    learn::preloadLetterSounds(*this);
    // Builds the shared controls and returns pointers to them in parts_. The card has to exist
    // before the letter and the name can be attached to it.
    parts_ = learn::addListModeParts(
        *this, {5, "belajar/box1.png", 120},
        {[this] { GoToBelajar(); }, [this] { PlaySound(); }, [this] { NextObject(); }, [this] { PrevObject(); },
         [this] { Otomatis(); }, [this] { Opsi1Clicked(); }, [this] { Opsi2Clicked(); }, {}});
    engine::Button* frame = parts_.card;
    const engine::Size fs = frame->getContentSize();

    // The resting place is kept because step puts the letter back here before a new hop.
    letterRest_ = engine::Vec2{fs.width / 2, fs.height / 2 + 40};
    auto letter = engine::Sprite::create(tables::letterPicture(1));
    letter->setPosition(letterRest_);
    letter->setScale(1.95f);
    frame->addChild(letter);
    letter_ = letter.get();

    auto name = learn::makeLabel(learn::letterNames[0], 60);
    name->setPosition(fs.width / 2, 44);
    frame->addChild(name);
    name_ = name.get();

    // The first letter greets the child.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
                                           letter_->runAction(learn::hop());
                                           learn::playSound(tables::letterSound(index_ + 1));
                                       })));
    return true;
}

void Belajar1::showLetter() {
    letter_->setTexture(tables::letterPicture(index_ + 1));
}

// Common path of both arrows: the caller passes its own arrow for the press effect and the index
// already worked out. index_ is stored before showLetter, which reads it.
void Belajar1::step(engine::MenuItemImage* arrow, int index) {
    tapFeedback();
    learn::pressAgain(*arrow);
    index_ = index;
    showLetter();
    // Reset before the hop, so that a fast series of taps never drifts the letter.
    letter_->setPosition(letterRest_);
    letter_->stopAllActions();
    letter_->runAction(learn::hop());
    name_->setString(learn::letterNames[static_cast<size_t>(index_)]);
    learn::playSound(tables::letterSound(index_ + 1));
}

void Belajar1::NextObject() {
    step(parts_.right.arrow, learn::nextIndex(index_));
}

void Belajar1::PrevObject() {
    step(parts_.left.arrow, learn::prevIndex(index_));
}

void Belajar1::PlaySound() {
    tapFeedback();
    learn::playSound(tables::letterSound(index_ + 1));
    learn::pressAgain(*parts_.sound);
}

void Belajar1::Otomatis() {
    // The button is deaf for 1 s after an accepted tap, so quick taps can't flip the mode back and
    // forth. The delayed action at the end opens it again.
    if (!autoReady_) return;
    autoReady_ = false;
    tapFeedback();
    parts_.automatic->runAction(squeeze());

    automatic_ = !automatic_;
    learn::showArrows(parts_.left, parts_.right, !automatic_);
    learn::setItemPictures(*parts_.automatic, automatic_ ? learn::kAutoOn : learn::kAutoOff);
    if (automatic_) {
        // The first automatic step comes 2 s after the tap; until then the current letter stays.
        // The timer is stopped by the same key it was started with.
        schedule([this](float dt) { Otomatis_time(dt); }, 2.0f, kAutoTimer);
    } else {
        unschedule(kAutoTimer);
    }

    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { autoReady_ = true; })));
}

// Does the work of step without an arrow to animate, as the arrows are hidden in this mode.
void Belajar1::Otomatis_time(float /*elapsed*/) {
    tapFeedback();
    index_ = learn::nextIndex(index_);
    showLetter();
    letter_->runAction(learn::hop());
    name_->setString(learn::letterNames[static_cast<size_t>(index_)]);
    learn::playSound(tables::letterSound(index_ + 1));
}

void Belajar1::GoToBelajar() {
    learn::leaveForBelajar(*parts_.back, *this);
}

// List mode is already on screen, so its own mode button has nothing to do.
void Belajar1::Opsi1Clicked() {}

void Belajar1::Opsi2Clicked() {
    learn::switchMode(&Belajar2::createScene);
}

void Belajar1::onKeyReleased(engine::KeyCode code) {
    onBackKey(code, [this] { GoToBelajar(); });
}
