#include "learn/BelajarBox.h"

#include <vector>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"

namespace {

constexpr const char* kAutoOff = "belajar/b_otomatis1.png";
constexpr const char* kAutoOn = "belajar/b_otomatis2.png";
constexpr const char* kAutoTimer = "Otomatis_time";
constexpr const char* kSelected = "belajar/box_harakat1.png";
constexpr const char* kUnselected = "belajar/box_harakat2.png";
constexpr float kGridScale = 0.8f;
constexpr int kKasrah = 1;

}  // namespace

// Tuned by eye for each letter's shape: marks above (fathah, dummah) rise by
// dy, the kasrah below sinks by dy.
const MarkOffsets kHarakatMarkOffsets = {{
    {{{0, 12}, {0, 5}, {0, 15}}},       // alif
    {{{0, 0}, {0, 10}, {0, -7}}},       // ba
    {{{0, 0}, {0, -3}, {0, -3}}},       // ta
    {{{0, 5}, {0, -3}, {0, 8}}},        // tsa
    {{{0, 0}, {0, 18}, {0, 0}}},        // jim
    {{{0, 0}, {0, 18}, {0, 0}}},        // ha
    {{{0, 12}, {0, 18}, {0, 15}}},      // kha
    {{{0, 0}, {0, -5}, {-10, -3}}},     // dal
    {{{0, 7}, {0, -5}, {-10, 5}}},      // dzal
    {{{0, -5}, {0, 3}, {0, -5}}},       // ra
    {{{0, 4}, {0, 3}, {0, 4}}},         // zai
    {{{0, -12}, {15, -5}, {0, -12}}},   // sin
    {{{-7, 0}, {15, -5}, {-7, 0}}},     // syin
    {{{0, -10}, {20, -8}, {15, -10}}},  // shad
    {{{0, 0}, {25, -13}, {12, 3}}},     // dhad
    {{{0, 12}, {0, -3}, {0, 12}}},      // tha
    {{{0, 12}, {0, -3}, {0, 12}}},      // zha
    {{{-10, 0}, {0, 25}, {-10, 0}}},    // ain
    {{{-10, 12}, {0, 25}, {-10, 15}}},  // ghain
    {{{0, 0}, {15, 0}, {0, 0}}},        // fa
    {{{0, 5}, {0, 0}, {0, 5}}},         // qaf
    {{{-13, 3}, {0, -5}, {-13, 3}}},    // kaf
    {{{0, 12}, {0, 0}, {-5, 12}}},      // lam
    {{{0, -9}, {0, 17}, {-7, -9}}},     // mim
    {{{0, -7}, {0, 0}, {-7, -7}}},      // nun
    {{{0, -17}, {0, 10}, {0, -15}}},    // wawu
    {{{0, -7}, {0, -3}, {0, -7}}},      // ha
    {{{0, -5}, {7, 7}, {7, -7}}},       // ya
}};

bool BelajarBox::init() {
    if (!Layer::init()) return false;
    visibleSize_ = engine::Director::getInstance()->getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size vs = visibleSize_;
    setKeyboardEnabled(true);

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(visibleOrigin_ + engine::Vec2{vs.width / 2, vs.height / 2});
    addChild(bg);

    auto back = engine::MenuItemImage::create("stage/b_back.png", "stage/b_back.png",
                                              [this](engine::Node*) { GoToBelajar(); });
    const engine::Size bs = back->getContentSize();
    back->setPosition(bs.width / 2 + 5, vs.height - bs.height / 2 - 5);
    backItem_ = back.get();
    _Helper::KLIKBUTTON = 1;
    _Helper::ISSEKALI = true;

    auto mode1 = engine::MenuItemImage::create("belajar/1b.png", "belajar/1a.png",
                                               [this](engine::Node*) { Opsi1Clicked(); });
    const float w1 = mode1->getContentSize().width;
    mode1->setPosition(back->getPositionX() + bs.width / 2 + w1 / 2 + 50, vs.height - w1 / 2 - 7);
    auto mode2 = engine::MenuItemImage::create("belajar/2a.png", "belajar/2b.png",
                                               [this](engine::Node*) { Opsi2Clicked(); });
    const float w2 = mode2->getContentSize().width;
    mode2->setPosition(mode1->getPositionX() + w1 + 15, vs.height - w2 / 2 - 7);
    auto automatic =
        engine::MenuItemImage::create(kAutoOff, kAutoOff, kAutoOff, [this](engine::Node*) { Otomatis(); });
    const engine::Size as = automatic->getContentSize();
    automatic->setPosition(mode2->getPositionX() + w2 / 2 + as.width / 2 + 15, vs.height - as.height / 2 - 7);
    autoItem_ = automatic.get();
    auto bar = engine::Menu::create(back, mode1, mode2, automatic);
    bar->setPosition(engine::Vec2{0, 0});
    addChild(bar);

    for (size_t k = 0; k < 3; ++k) {
        auto selector = engine::Button::create(kUnselected, kSelected, "");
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
    setSelectorLook(*selectors_[0], true);

    auto panel = engine::Sprite::create("belajar/box3.png");
    panel->setPosition(vs.width / 2, vs.height / 2 - 13);
    addChild(panel);
    const engine::Size ps = panel->getContentSize();
    auto header = engine::Sprite::create("belajar/bismillah.png");
    header->setPosition(ps.width / 2, ps.height - 7);
    panel->addChild(header);

    std::vector<engine::MenuItemPtr> items;
    for (int j = 0; j < learn::kLetters; ++j) {
        const size_t jj = static_cast<size_t>(j);
        const std::string picture = tables::letterPicture(j + 1);
        auto item = engine::MenuItemImage::create(
            picture, picture, [this, j](engine::Node* sender) { AnimasiBelajar(sender, j); });
        const engine::Vec2 at{ps.width - 115 - 160 * static_cast<float>(j % 7),
                              ps.height - 110 - 115 * static_cast<float>(j / 7)};
        item->setPosition(at);
        item->setScale(kGridScale);
        grid_[jj] = item.get();
        items.push_back(item);

        for (size_t k = 0; k < 3; ++k) {
            const engine::Vec2 d = table_.offsets[jj][k];
            auto mark = engine::Sprite::create(table_.marks[k]);
            const float y = k == kKasrah ? at.y - 45 - d.y : at.y + 45 + d.y;
            mark->setPosition(at.x + d.x, y);
            mark->setScale(k == 2 ? 0.7f : 0.8f);
            mark->setVisible(k == 0);
            panel->addChild(mark, 1);
            gridMarks_[k][jj] = mark.get();
        }
    }
    auto gridMenu = engine::Menu::create(items);
    gridMenu->setPosition(engine::Vec2{0, 0});
    panel->addChild(gridMenu);

    for (size_t k = 0; k < 3; ++k) syllables_[k] = learn::syllables(table_.vowels[k]);

    auto card = engine::Sprite::create("belajar/box1.png");
    card->setPosition(vs.width / 2, vs.height / 2);
    card->setScale(0);
    const engine::Size cs = card->getContentSize();
    auto letter = engine::Sprite::create(tables::letterPicture(1));
    letter->setPosition(cs.width / 2, cs.height / 2 + 20);
    letter->setScale(1.85f);
    card->addChild(letter);
    cardLetter_ = letter.get();
    auto name = learn::makeLabel(syllables_[0][0], 50);
    name->setPosition(cs.width / 2, 44);
    card->addChild(name);
    cardName_ = name.get();
    addChild(card);
    card_ = card.get();
    for (size_t k = 0; k < 3; ++k) {
        auto mark = engine::Sprite::create(table_.marks[k]);
        mark->setPosition(cs.width / 2, cs.height - 40);
        mark->setScale(1.85f);
        mark->setVisible(k == 0);
        card->addChild(mark);
        cardMarks_[k] = mark.get();
    }
    cardMarks_[kKasrah]->setPositionY(110);  // below the letter
    return true;
}

void BelajarBox::setSelectorLook(engine::Button& selector, bool selected) {
    learn::setButtonPictures(selector, selected ? kSelected : kUnselected,
                             selected ? kUnselected : kSelected);
}

std::string BelajarBox::soundOf(int letterIndex) const {
    return learn::syllableSound(table_.soundFolders[static_cast<size_t>(vowel_)], letterIndex + 1);
}

void BelajarBox::callbackHarakat(engine::Node* sender) {
    if (!ready_) return;
    ready_ = false;
    vowel_ = sender->getTag();
    learn::tapFeedback();
    for (size_t i = 0; i < 3; ++i) {
        const bool chosen = static_cast<int>(i) == vowel_;
        setSelectorLook(*selectors_[i], chosen);
        cardMarks_[i]->setVisible(chosen);
        for (engine::Sprite* mark : gridMarks_[i]) mark->setVisible(chosen);
    }
    sender->runAction(learn::pulse());
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { ready_ = true; })));
}

void BelajarBox::AnimasiBelajar(engine::Node* sender, int index) {
    if (automatic_ || !ready_) return;
    ready_ = false;
    sender->runAction(learn::press(0.65f, kGridScale));
    card_->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)));
    cardLetter_->setTexture(tables::letterPicture(index + 1));
    MyAudioManager::getInstance()->stopAllSfx();

    // The kasrah goes under the letter, so the letter rises to make room.
    const engine::Size cs = card_->getContentSize();
    cardLetter_->setPosition(cs.width / 2, cs.height / 2 + (vowel_ == kKasrah ? 70 : 20));
    cardName_->setString(syllables_[static_cast<size_t>(vowel_)][static_cast<size_t>(index)]);
    learn::playSound(soundOf(index));
    scheduleOnce([this](float dt) { ZoomOut(dt); }, 1.0f, "ZoomOut");
}

void BelajarBox::ZoomOut(float /*elapsed*/) {
    card_->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.0f)));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { ready_ = true; })));
}

void BelajarBox::Otomatis() {
    if (!ready_) return;
    ready_ = false;
    learn::tapFeedback();
    autoItem_->runAction(learn::pulse());
    if (automatic_) {
        automatic_ = false;
        learn::setItemPictures(*autoItem_, kAutoOff);
        if (index_ >= 0) {
            engine::MenuItemImage* item = grid_[static_cast<size_t>(index_)];
            item->stopAllActions();
            item->setScale(1.0f);
        }
        unschedule(kAutoTimer);
    } else {
        automatic_ = true;
        learn::setItemPictures(*autoItem_, kAutoOn);
        index_ = -1;
        schedule([this](float dt) { Otomatis_time(dt); }, 2.0f, kAutoTimer);
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { ready_ = true; })));
}

void BelajarBox::Otomatis_time(float /*elapsed*/) {
    if (index_ >= 0) {
        engine::MenuItemImage* previous = grid_[static_cast<size_t>(index_)];
        previous->stopAllActions();
        previous->setScale(kGridScale);
    }
    index_ = learn::nextIndex(index_);
    grid_[static_cast<size_t>(index_)]->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 0.65f), engine::ScaleTo::create(0.2f, kGridScale))));
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound(soundOf(index_));
}

void BelajarBox::GoToBelajar() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound("sound/touch.mp3");
    MyAudioManager::getInstance()->setBgmVolume(0.3f);
    if (_Helper::KLIKBUTTON == 1) backItem_->runAction(learn::pulse());
    learn::returnToBelajar(*this);
}

void BelajarBox::Opsi1Clicked() {
    MyAudioManager::getInstance()->stopAllSfx();
    engine::Director::getInstance()->replaceScene(table_.listMode());
}

void BelajarBox::Opsi2Clicked() {}

void BelajarBox::onKeyReleased(engine::KeyCode code) {
    if (code != engine::KeyCode::Back) return;
    _Helper::KLIKBUTTON = 0;
    GoToBelajar();
}
