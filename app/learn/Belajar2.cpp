/*
 * Puts the letter grid together from the parts in BelajarGrid and adds a pencil to its card. init
 * goes from background to bar to panel to card, because the card has to lie above whatever was
 * added before it. A letter tap must first pass openCard; only then do the name, the sound and
 * cardIndex_ change. Menulis_clicked later reads cardIndex_ to open the writing screen at that
 * letter.
 */
#include "learn/Belajar2.h"

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "learn/Belajar1.h"
#include "learn/Menulis.h"
#include "shell/Feedback.h"
#include "shell/_Helper.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/SceneLeave.h"

namespace {

// Letters rest at 0.9 and dip to 0.75 in the automatic highlight.
const BelajarGridLook kLetterGrid = {0.9f, 0.75f, 105, &Belajar1::createScene};

}  // namespace

std::shared_ptr<engine::Scene> Belajar2::createScene() {
    return makeSceneWith<Belajar2>();
}

// The base keeps a reference to the look, so it has to outlive the scene; a namespace constant
// does.
Belajar2::Belajar2() : BelajarGrid(kLetterGrid) {}

bool Belajar2::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->setBgmVolume(0.0f);
    learn::preloadLetterSounds(*this);
    beginLayout();
    const engine::Size vs = visibleSize_;

    auto back = learn::makeBackItem(vs, 7, [this] { GoToBelajar(); });
    backItem_ = back.get();
    armTapGate();

    auto mode1 = engine::MenuItemImage::create("belajar/1b.png", "belajar/1a.png",
                                               [this](engine::Node*) { Opsi1Clicked(); });
    mode1->setPosition(vs.width / 2 - 80, vs.height - mode1->getContentSize().width / 2 - 5);
    auto mode2 = engine::MenuItemImage::create("belajar/2a.png", "belajar/2b.png",
                                               [this](engine::Node*) { Opsi2Clicked(); });
    mode2->setPosition(vs.width / 2 + 80, vs.height - mode2->getContentSize().width / 2 - 5);
    auto automatic = learn::makeAutomaticItem([this] { Otomatis(); });
    automatic->setPosition(vs.width - automatic->getContentSize().width / 2 - 10,
                           vs.height - automatic->getContentSize().height / 2 - 7);
    autoItem_ = automatic.get();
    auto bar = engine::Menu::create(back, mode1, mode2, automatic);
    bar->setPosition(engine::Vec2{0, 0});
    addChild(bar);

    addPanel();
    // Starts with the first letter's name, matching cardIndex_ = 0.
    engine::Sprite* card = addCard(learn::letterNames[0]);
    // The pencil on the card opens the writing screen at the card's letter.
    const engine::Size cs = card->getContentSize();
    auto pencil = engine::MenuItemImage::create("trace/b_pencil.png", "trace/b_pencil.png",
                                                [this](engine::Node*) { Menulis_clicked(); });
    // Card coordinates: the pencil's centre sits 34 in from the upper right corner, and it moves
    // and scales with the card.
    pencil->setPosition(cs.width - 34, cs.height - 34);
    learn::addInOwnMenu(*card, pencil);
    return true;
}

// A refused tap, in automatic mode or while the ready flag is taken, changes nothing, so name,
// sound and cardIndex_ keep agreeing.
void Belajar2::AnimasiBelajar(engine::Node* sender, int index) {
    // The tapped letter ends at full size, not at its rest size.
    if (!openCard(sender, index, learn::press(0.8f, 1.0f))) return;
    cardName_->setString(learn::letterNames[static_cast<size_t>(index)]);
    learn::playSound(letterSound(index));
    cardIndex_ = index;
}

void Belajar2::Menulis_clicked() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    tapFeedback();
    // Card indices count from 0 and letters from 1. The number is copied now, so the letter stays
    // the one shown at the tap even if cardIndex_ changes during the wait.
    const int letter = cardIndex_ + 1;
    leaveAfter(*this, 0.3f, [letter] {
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(0.5f, Menulis::createScene(letter, &Belajar2::createScene)));
    });
}

std::string Belajar2::letterSound(int index) const {
    return tables::letterSound(index + 1);
}

void Belajar2::onAutomaticStep(int index) {
    cardName_->setString(learn::letterNames[static_cast<size_t>(index)]);
}
