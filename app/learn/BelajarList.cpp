#include "learn/BelajarList.h"

#include <vector>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

namespace {

// Card-frame coordinates of the syllable buttons and their readings, fathah
// on the right as Arabic is read. The letters sit a little below the frame's
// middle: the marks above them and their hop need more room than the kasrah.
const std::array<engine::Vec2, 3> kButtonRest = {engine::Vec2{680, 275}, engine::Vec2{410, 275},
                                                 engine::Vec2{161, 275}};
const std::array<engine::Vec2, 3> kLabelAt = {engine::Vec2{680, 44}, engine::Vec2{410, 44},
                                              engine::Vec2{161, 44}};

// A mark in its letter button (drawn at 2.0): about as large and as heavy as
// on the zoomed card, so it is not the smallest thing on the card.
constexpr float kMarkScale = 0.9f;

float markHeight(const engine::Sprite& mark) {
    return mark.getContentSize().height * mark.getScaleY();
}

constexpr float kChainGap = 1.0f;
// A card-tap chain: its first syllable 0.3 s after the tap, then two gaps.
constexpr float kCardTapChain = 0.3f + 2 * kChainGap;

}  // namespace

bool BelajarList::init() {
    if (!Layer::init()) return false;
    if (table_.silenceMusic) MyAudioManager::getInstance()->setBgmVolume(0.0f);
    for (const char* mark : table_.marks) learn::preloadLetterSounds(*this, mark);
    auto keeper = engine::Node::create();
    addChild(keeper);
    keeper_ = keeper.get();

    parts_ = learn::addListModeParts(
        *this, {7, "belajar/box2.png", 110},
        {[this] { GoToBelajar(); }, [this] { PlaySound(); }, [this] { NextObject(); }, [this] { PrevObject(); },
         [this] { Otomatis(); }, [this] { Opsi1Clicked(); }, [this] { Opsi2Clicked(); }, [this] { callbackBox(); }});
    engine::Button* frame = parts_.card;

    const std::string first = tables::letterPicture(1);
    for (size_t k = 0; k < 3; ++k) {
        auto button = engine::Button::create(first, first, "");
        button->setPosition(kButtonRest[k]);
        button->setScale(2.0f);
        button->setTag(static_cast<int>(k));
        button->setName("syllable" + _Helper::ToString(static_cast<int>(k)));
        button->addClickEventListener([this](engine::Node* sender) { callbackContent(sender); });
        frame->addChild(button);
        buttons_[k] = button.get();

        auto mark = engine::Sprite::create("belajar/harakat/" + _Helper::ToString(static_cast<int>(k) + 1) +
                                           table_.markSuffix);
        // kasrah is written below the letter
        mark->setScale(kMarkScale);
        mark->setPosition(learn::markInLetterBox(button->getContentSize(), markHeight(*mark), k == 1));
        button->addChild(mark);
        marks_[k] = mark.get();
    }

    for (size_t k = 0; k < 3; ++k) {
        syllables_[k] = learn::syllables(*table_.readings[k]);
        auto label = learn::makeLabel(syllables_[k][0], 60);
        label->setPosition(kLabelAt[k]);
        frame->addChild(label);
        labels_[k] = label.get();
    }

    startChain(1.0f, Chain::Plain);
    return true;
}

std::string BelajarList::soundOf(int k) const {
    return tables::syllableSound(table_.marks[static_cast<size_t>(k)], index_ + 1);
}

void BelajarList::chainStep(int k, Chain kind) {
    buttons_[static_cast<size_t>(k)]->runAction(learn::hop());
    // A card tap's own tap sound is left to ring under its first syllable.
    if (!(k == 0 && kind == Chain::CardTap)) MyAudioManager::getInstance()->stopAllSfx();
    if (k == 0 && kind == Chain::Replay) learn::playSound("sound/touch.mp3");
    learn::playSound(soundOf(k));
}

void BelajarList::startChain(float wait, Chain kind) {
    std::vector<engine::FiniteTimeActionPtr> steps;
    if (wait > 0) {
        steps.push_back(engine::DelayTime::create(wait));
        steps.push_back(engine::CallFunc::create([this, kind] { chainStep(0, kind); }));
    } else {
        chainStep(0, kind);
    }
    for (int k = 1; k < 3; ++k) {
        steps.push_back(engine::DelayTime::create(kChainGap));
        steps.push_back(engine::CallFunc::create([this, k, kind] { chainStep(k, kind); }));
    }
    // On the layer itself, so that cancelling the layer's actions cuts the chain off.
    runAction(engine::Sequence::create(steps));
}

void BelajarList::clearBusyAfter(float seconds) {
    keeper_->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                                engine::CallFunc::create([this] { busy_ = false; })));
}

void BelajarList::showCard() {
    const std::string picture = tables::letterPicture(index_ + 1);
    for (size_t k = 0; k < 3; ++k) {
        learn::setButtonPictures(*buttons_[k], picture, picture);
        // Each letter's picture is as tall as its ink, so the mark follows its edge.
        marks_[k]->setPosition(
            learn::markInLetterBox(buttons_[k]->getContentSize(), markHeight(*marks_[k]), k == 1));
        buttons_[k]->setPosition(kButtonRest[k]);
        buttons_[k]->stopAllActions();
        labels_[k]->setString(syllables_[k][static_cast<size_t>(index_)]);
    }
}

void BelajarList::stepArrow(engine::MenuItemImage* arrow) {
    tapFeedback();
    learn::pressAgain(*arrow);
}

void BelajarList::NextObject() {
    stepArrow(parts_.right.arrow);
    index_ = learn::nextIndex(index_);
    showCard();
    stopAllActions();
    startChain(0.3f, Chain::Plain);
}

void BelajarList::PrevObject() {
    stepArrow(parts_.left.arrow);
    index_ = learn::prevIndex(index_);
    showCard();
    stopAllActions();
    startChain(1.0f, Chain::Plain);
}

void BelajarList::PlaySound() {
    if (automatic_) return;
    stopAllActions();
    startChain(0.0f, Chain::Replay);
    learn::pressAgain(*parts_.sound);
}

void BelajarList::callbackBox() {
    if (automatic_ || busy_) return;
    busy_ = true;
    tapFeedback();
    startChain(0.3f, Chain::CardTap);
    // The lock ends with the chain's last syllable, even if an arrow cuts the chain off.
    clearBusyAfter(kCardTapChain);
}

void BelajarList::callbackContent(engine::Node* sender) {
    if (automatic_) return;
    const int k = sender->getTag();
    for (size_t i = 0; i < 3; ++i) {
        buttons_[i]->stopAllActions();
        buttons_[i]->setPosition(kButtonRest[i]);
    }
    buttons_[static_cast<size_t>(k)]->runAction(learn::hop());
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound(soundOf(k));
}

void BelajarList::Otomatis() {
    if (busy_) return;
    busy_ = true;
    tapFeedback();
    parts_.automatic->runAction(squeeze());

    automatic_ = !automatic_;
    learn::showArrows(parts_.left, parts_.right, !automatic_);
    learn::setItemPictures(*parts_.automatic, automatic_ ? learn::kAutoOn : learn::kAutoOff);
    // Off: the next automatic step and any running chain go. On: so does a
    // chain still running, or its syllables would mix with the replay's.
    stopAllActions();
    if (automatic_) {
        // Step back one so that the first automatic step replays the current card.
        index_ -= 1;
        Otomatis_time();
    }
    clearBusyAfter(1.0f);
}

void BelajarList::Otomatis_time() {
    index_ = learn::nextIndex(index_);
    showCard();
    startChain(1.0f, Chain::Plain);
    if (automatic_) {
        runAction(engine::Sequence::create(engine::DelayTime::create(4.0f),
                                           engine::CallFunc::create([this] { Otomatis_time(); })));
    }
}

void BelajarList::GoToBelajar() {
    learn::leaveForBelajar(*parts_.back, *this);
}

void BelajarList::Opsi1Clicked() {}

void BelajarList::Opsi2Clicked() {
    learn::switchMode(table_.boxMode);
}

void BelajarList::onKeyReleased(engine::KeyCode code) {
    onBackKey(code, [this] { GoToBelajar(); });
}
