/*
 * Prepares the marks of all three vowels for each letter and for the card, and shows only those of
 * vowel_. A selector tap in callbackHarakat therefore just changes vowel_ and flips visibility.
 * AnimasiBelajar and letterSound read vowel_ to pick the text and the sound. Selector and letter
 * taps both depend on the base's ready flag, so one waits for the other.
 */
#include "learn/BelajarBox.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

namespace {

constexpr const char* kSelected = "belajar/box_harakat1.png";
constexpr const char* kUnselected = "belajar/box_harakat2.png";
// The vowel written below its letter. The position holds for readings, sounds, marks and selectors
// alike, so a new table has to keep this order.
constexpr int kKasrah = 1;

}  // namespace

// This class and its base both keep references into the table, so it must outlive the scene.
BelajarBox::BelajarBox(const BelajarBoxTable& table) : BelajarGrid(table.look), table_(table) {}

bool BelajarBox::init() {
    if (!Layer::init()) return false;
    for (const char* mark : table_.soundMarks) learn::preloadLetterSounds(*this, mark);
    beginLayout();
    const engine::Size vs = visibleSize_;

    auto back = learn::makeBackItem(vs, 5, [this] { GoToBelajar(); });
    const engine::Size bs = back->getContentSize();
    backItem_ = back.get();
    armTapGate();

    auto mode1 = engine::MenuItemImage::create("belajar/1b.png", "belajar/1a.png",
                                               [this](engine::Node*) { Opsi1Clicked(); });
    const float w1 = mode1->getContentSize().width;
    // The bar is laid from left to right, each item placed from the one before: 50 separates the
    // back button's right edge from this item's left edge.
    mode1->setPosition(back->getPositionX() + bs.width / 2 + w1 / 2 + 50, vs.height - w1 / 2 - 7);
    auto mode2 = engine::MenuItemImage::create("belajar/2a.png", "belajar/2b.png",
                                               [this](engine::Node*) { Opsi2Clicked(); });
    const float w2 = mode2->getContentSize().width;
    mode2->setPosition(mode1->getPositionX() + w1 + 15, vs.height - w2 / 2 - 7);
    auto automatic = learn::makeAutomaticItem([this] { Otomatis(); });
    const engine::Size as = automatic->getContentSize();
    automatic->setPosition(mode2->getPositionX() + w2 / 2 + as.width / 2 + 15, vs.height - as.height / 2 - 7);
    autoItem_ = automatic.get();
    auto bar = engine::Menu::create(back, mode1, mode2, automatic);
    bar->setPosition(engine::Vec2{0, 0});
    addChild(bar);

    for (size_t k = 0; k < 3; ++k) {
        auto selector = engine::Button::create(kUnselected, kSelected, "");
        // The casts drop the fraction to land on whole units. A width of 1136.5 gives 1061, and
        // the selectors stand at 1061, 931 and 801, the first vowel on the right.
        const float right = static_cast<float>(static_cast<int>(vs.width - 75));
        selector->setPosition(right - 130 * static_cast<float>(k),
                              vs.height - selector->getContentSize().height / 2 - 7);
        selector->addClickEventListener([this](engine::Node* sender) { callbackHarakat(sender); });
        selector->setTag(static_cast<int>(k));
        selector->setName("selector" + _Helper::ToString(static_cast<int>(k)));
        addChild(selector);
        selectors_[k] = selector.get();

        const bool below = k == kKasrah;
        auto line = engine::Sprite::create("belajar/harakat/line.png");
        line->setPosition(52, below ? 58 : 47);
        selector->addChild(line);
        auto mark = engine::Sprite::create(table_.marks[k]);
        mark->setPosition(52, below ? 40 : 70);
        mark->setScale(0.85f);
        selector->addChild(mark);
    }
    // Matches vowel_ = 0, as do the marks left visible below.
    setSelectorLook(*selectors_[0], true);

    engine::Sprite* panel = addPanel();
    for (size_t j = 0; j < static_cast<size_t>(tables::kLetterCount); ++j) {
        // addPanel has filled grid_ by now, so this loop cannot run before it.
        engine::MenuItemImage* letter = grid_[j];
        for (size_t k = 0; k < 3; ++k) {
            auto mark = engine::Sprite::create(table_.marks[k]);
            mark->setScale(table_.look.gridScale);  // as heavy as its letter
            // Against the letter's own box, as on the card and in the list mode:
            // a fixed distance from the letter's centre left a short letter's
            // kasrah nearer the letter of the row below than its own.
            mark->setPosition(learn::markBesideLetter(letter->getPosition(), letter->getContentSize(),
                                                      table_.look.gridScale,
                                                      mark->getContentSize().height * mark->getScaleY(),
                                                      k == kKasrah));
            // The mark is a child of the panel, not of the letter, so hiding or showing it leaves
            // the letter alone.
            mark->setVisible(k == 0);
            panel->addChild(mark, 1);  // above the letters
            gridMarks_[k][j] = mark.get();
        }
    }

    // Each reading table is turned into strings once, to be looked up by vowel and then by letter.
    for (size_t k = 0; k < 3; ++k) syllables_[k] = learn::syllables(*table_.readings[k]);

    // Added after the grid's marks, or they would lie on top of the open card.
    engine::Sprite* card = addCard(syllables_[0][0]);
    for (size_t k = 0; k < 3; ++k) {
        auto mark = engine::Sprite::create(table_.marks[k]);
        mark->setScale(1.85f);
        mark->setVisible(k == 0);
        card->addChild(mark);
        cardMarks_[k] = mark.get();
    }
    placeCardMarks();
    return true;
}

// Places hidden marks too, so any of them can be shown without a move. It has to run again
// whenever the card's letter gets another picture, scale or position.
void BelajarBox::placeCardMarks() {
    // Against the shown letter's own box, as in the list mode: a fixed place on
    // the card would leave a short letter's mark far above or below its ink.
    const engine::Size box = cardLetter_->getContentSize();
    for (size_t k = 0; k < 3; ++k)
        cardMarks_[k]->setPosition(learn::markBesideLetter(
            cardLetter_->getPosition(), box, cardLetter_->getScaleY(),
            cardMarks_[k]->getContentSize().height * cardMarks_[k]->getScaleY(), k == kKasrah));
}

// The second picture is the opposite look, so a selector shows the other state while pressed.
void BelajarBox::setSelectorLook(engine::Button& selector, bool selected) {
    learn::setButtonPictures(selector, selected ? kSelected : kUnselected,
                             selected ? kUnselected : kSelected);
}

// With vowel_ = 1 and index 4 this is the second sound folder and letter 5.
std::string BelajarBox::letterSound(int index) const {
    return tables::syllableSound(table_.soundMarks[static_cast<size_t>(vowel_)], index + 1);
}

// The tag is used directly as an array index and must be 0 to 2. The ready flag is held for 0.5 s,
// and letter taps are refused in that time.
void BelajarBox::callbackHarakat(engine::Node* sender) {
    if (!claimReady()) return;
    vowel_ = sender->getTag();
    tapFeedback();
    for (size_t i = 0; i < 3; ++i) {
        const bool chosen = static_cast<int>(i) == vowel_;
        setSelectorLook(*selectors_[i], chosen);
        cardMarks_[i]->setVisible(chosen);
        for (engine::Sprite* mark : gridMarks_[i]) mark->setVisible(chosen);
    }
    sender->runAction(squeeze());
    readyAfter(0.5f);
}

// openCard comes first because it may refuse the tap and because it sets the letter's picture, on
// whose size the marks depend.
void BelajarBox::AnimasiBelajar(engine::Node* sender, int index) {
    if (!openCard(sender, index, learn::press(0.65f, table_.look.gridScale))) return;

    // The kasrah goes under the letter, so the letter rises to make room.
    const engine::Size cs = card_->getContentSize();
    // On a card 400 high the letter's centre is at 270 for the kasrah and at 220 otherwise.
    cardLetter_->setPosition(cs.width / 2, cs.height / 2 + (vowel_ == kKasrah ? 70 : 20));
    // Reads the letter's position, so it must follow the move above.
    placeCardMarks();
    cardName_->setString(syllables_[static_cast<size_t>(vowel_)][static_cast<size_t>(index)]);
    learn::playSound(letterSound(index));
}
