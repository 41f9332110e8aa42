/*
 * Provides the letter grid, the zooming card and automatic mode for the grid scenes. A tapped
 * letter reaches the subclass's AnimasiBelajar, which calls openCard; ZoomOut closes the card
 * later. ready_ guards these steps: claimReady takes it and readyAfter gives it back, so one
 * animation ends before the next begins. Subclasses call beginLayout first, then addPanel and
 * addCard, which use the size it stores.
 */
#include "learn/BelajarGrid.h"

#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"

namespace {

constexpr const char* kAutoTimer = "Otomatis_time";

}  // namespace

void BelajarGrid::beginLayout() {
    visibleSize_ = engine::Director::getInstance()->getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance()->getVisibleOrigin();
    setKeyboardEnabled(true);
    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(visibleOrigin_ + engine::Vec2{visibleSize_.width / 2, visibleSize_.height / 2});
    addChild(bg);
}

engine::Sprite* BelajarGrid::addPanel() {
    auto panel = engine::Sprite::create("belajar/box3.png");
    panel->setPosition(visibleSize_.width / 2, visibleSize_.height / 2 - 13);
    addChild(panel);
    const engine::Size ps = panel->getContentSize();
    auto header = engine::Sprite::create("belajar/bismillah.png");
    header->setPosition(ps.width / 2, ps.height - 7);
    panel->addChild(header);

    // Arabic reading order: alif top right, rows right to left, downwards.
    std::vector<engine::MenuItemPtr> items;
    for (int j = 0; j < tables::kLetterCount; ++j) {
        const std::string picture = tables::letterPicture(j + 1);
        auto item = engine::MenuItemImage::create(
            picture, picture, [this, j](engine::Node* sender) { AnimasiBelajar(sender, j); });
        // Seven columns and four rows: j % 7 counts columns from the right, j / 7 counts rows from
        // the top. Letter j = 8 is in the second column and second row, 275 from the right edge
        // and 115 below the first row.
        item->setPosition(ps.width - 115 - 160 * static_cast<float>(j % 7),
                          ps.height - look_.firstRowDown - 115 * static_cast<float>(j / 7));
        item->setScale(look_.gridScale);
        // Plain pointers for the highlight and the marks; the menu below holds the items.
        grid_[static_cast<size_t>(j)] = item.get();
        items.push_back(item);
    }
    auto gridMenu = engine::Menu::create(items);
    gridMenu->setPosition(engine::Vec2{0, 0});
    panel->addChild(gridMenu);
    return panel.get();
}

engine::Sprite* BelajarGrid::addCard(const std::string& text) {
    auto card = engine::Sprite::create("belajar/box1.png");
    card->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    // Scale 0 hides the card until openCard grows it.
    card->setScale(0);
    const engine::Size cs = card->getContentSize();
    auto letter = engine::Sprite::create(tables::letterPicture(1));
    letter->setPosition(cs.width / 2, cs.height / 2 + 20);
    letter->setScale(1.85f);
    card->addChild(letter);
    cardLetter_ = letter.get();
    auto name = learn::makeLabel(text, 50);
    name->setPosition(cs.width / 2, 44);
    card->addChild(name);
    cardName_ = name.get();
    addChild(card);
    card_ = card.get();
    return card_;
}

// Tests and clears the flag in one go. A caller that gets true must see to it that readyAfter runs
// later, or the scene stops reacting to letters and to the automatic button.
bool BelajarGrid::claimReady() {
    if (!ready_) return false;
    ready_ = false;
    return true;
}

void BelajarGrid::readyAfter(float seconds) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create([this] { ready_ = true; })));
}

bool BelajarGrid::openCard(engine::Node* sender, int index, std::shared_ptr<engine::Sequence> press) {
    // automatic_ is tested first, so a tap refused in automatic mode doesn't use up the ready
    // flag.
    if (automatic_ || !claimReady()) return false;
    sender->runAction(std::move(press));
    card_->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)));
    cardLetter_->setTexture(tables::letterPicture(index + 1));
    MyAudioManager::getInstance()->stopAllSfx();
    // The card grows until 0.5 s, stands until 1 s and is gone at 1.5 s, when ZoomOut's readyAfter
    // lets the next tap through.
    scheduleOnce([this](float dt) { ZoomOut(dt); }, 1.0f, "ZoomOut");
    return true;
}

void BelajarGrid::ZoomOut(float /*elapsed*/) {
    card_->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.0f)));
    // Equal to the shrinking time, so the card is closed before it can be opened again.
    readyAfter(0.5f);
}

// Starts or stops the timer. As it needs the ready flag, it can't start while a card is open.
void BelajarGrid::Otomatis() {
    if (!claimReady()) return;
    tapFeedback();
    autoItem_->runAction(squeeze());
    if (automatic_) {
        automatic_ = false;
        learn::setItemPictures(*autoItem_, learn::kAutoOff);
        // Stopped before the first step, no letter has been highlighted yet and index_ is still
        // -1.
        if (index_ >= 0) {
            engine::MenuItemImage* item = grid_[static_cast<size_t>(index_)];
            item->stopAllActions();
            item->setScale(1.0f);
        }
        unschedule(kAutoTimer);
    } else {
        automatic_ = true;
        learn::setItemPictures(*autoItem_, learn::kAutoOn);
        index_ = -1;
        schedule([this](float dt) { Otomatis_time(dt); }, 2.0f, kAutoTimer);
    }
    readyAfter(1.0f);
}

void BelajarGrid::Otomatis_time(float /*elapsed*/) {
    const float rest = look_.gridScale;
    // The highlight repeats forever and may be caught at any size, so it is stopped by hand and
    // the rest size restored before the next letter starts.
    if (index_ >= 0) {
        engine::MenuItemImage* previous = grid_[static_cast<size_t>(index_)];
        previous->stopAllActions();
        previous->setScale(rest);
    }
    index_ = learn::nextIndex(index_);
    // One pulse lasts 0.4 s, which gives about five per 2 s step.
    grid_[static_cast<size_t>(index_)]->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, look_.highlightScale), engine::ScaleTo::create(0.2f, rest))));
    onAutomaticStep(index_);
    // Silence first, otherwise the new letter's sound would be cut off as well.
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound(letterSound(index_));
}

void BelajarGrid::GoToBelajar() {
    learn::leaveForBelajar(*backItem_, *this);
}

void BelajarGrid::Opsi1Clicked() {
    learn::switchMode(look_.listMode);
}

// Grid mode is already showing, so its own button does nothing.
void BelajarGrid::Opsi2Clicked() {}

void BelajarGrid::onKeyReleased(engine::KeyCode code) {
    onBackKey(code, [this] { GoToBelajar(); });
}
