#include "learn/Belajar2.h"

#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "learn/Belajar1.h"
#include "learn/LearnCommon.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/_Helper.h"

namespace {

constexpr const char* kAutoOff = "belajar/b_otomatis1.png";
constexpr const char* kAutoOn = "belajar/b_otomatis2.png";
constexpr const char* kAutoTimer = "Otomatis_time";
constexpr float kGridScale = 0.9f;

}  // namespace

std::shared_ptr<engine::Scene> Belajar2::createScene() {
    return makeSceneWith<Belajar2>();
}

bool Belajar2::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->setBgmVolume(0.0f);
    visibleSize_ = engine::Director::getInstance()->getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size vs = visibleSize_;
    setKeyboardEnabled(true);

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(visibleOrigin_ + engine::Vec2{vs.width / 2, vs.height / 2});
    addChild(bg);

    auto back = engine::MenuItemImage::create("stage/b_back.png", "stage/b_back.png",
                                              [this](engine::Node*) { GoToBelajar(); });
    back->setPosition(back->getContentSize().width / 2 + 7,
                      vs.height - back->getContentSize().height / 2 - 7);
    backItem_ = back.get();
    _Helper::KLIKBUTTON = 1;
    _Helper::ISSEKALI = true;

    auto mode1 = engine::MenuItemImage::create("belajar/1b.png", "belajar/1a.png",
                                               [this](engine::Node*) { Opsi1Clicked(); });
    mode1->setPosition(vs.width / 2 - 80, vs.height - mode1->getContentSize().width / 2 - 5);
    auto mode2 = engine::MenuItemImage::create("belajar/2a.png", "belajar/2b.png",
                                               [this](engine::Node*) { Opsi2Clicked(); });
    mode2->setPosition(vs.width / 2 + 80, vs.height - mode2->getContentSize().width / 2 - 5);
    auto automatic =
        engine::MenuItemImage::create(kAutoOff, kAutoOff, kAutoOff, [this](engine::Node*) { Otomatis(); });
    automatic->setPosition(vs.width - automatic->getContentSize().width / 2 - 10,
                           vs.height - automatic->getContentSize().height / 2 - 7);
    autoItem_ = automatic.get();
    auto bar = engine::Menu::create(back, mode1, mode2, automatic);
    bar->setPosition(engine::Vec2{0, 0});
    addChild(bar);

    auto panel = engine::Sprite::create("belajar/box3.png");
    panel->setPosition(vs.width / 2, vs.height / 2 - 13);
    addChild(panel);
    const engine::Size ps = panel->getContentSize();
    auto header = engine::Sprite::create("belajar/bismillah.png");
    header->setPosition(ps.width / 2, ps.height - 7);
    panel->addChild(header);

    // Arabic reading order: alif top right, rows right to left, downwards.
    std::vector<engine::MenuItemPtr> items;
    for (int j = 0; j < learn::kLetters; ++j) {
        const std::string picture = tables::letterPicture(j + 1);
        auto item = engine::MenuItemImage::create(
            picture, picture, [this, j](engine::Node* sender) { AnimasiBelajar(sender, j); });
        item->setPosition(ps.width - 115 - 160 * static_cast<float>(j % 7),
                          ps.height - 105 - 115 * static_cast<float>(j / 7));
        item->setScale(kGridScale);
        grid_[static_cast<size_t>(j)] = item.get();
        items.push_back(item);
    }
    auto gridMenu = engine::Menu::create(items);
    gridMenu->setPosition(engine::Vec2{0, 0});
    panel->addChild(gridMenu);

    auto card = engine::Sprite::create("belajar/box1.png");
    card->setPosition(vs.width / 2, vs.height / 2);
    card->setScale(0);
    const engine::Size cs = card->getContentSize();
    auto letter = engine::Sprite::create(tables::letterPicture(1));
    letter->setPosition(cs.width / 2, cs.height / 2 + 20);
    letter->setScale(1.85f);
    card->addChild(letter);
    cardLetter_ = letter.get();
    auto name = learn::makeLabel(learn::letterNames[0], 50);
    name->setPosition(cs.width / 2, 44);
    card->addChild(name);
    cardName_ = name.get();
    addChild(card);
    card_ = card.get();
    return true;
}

void Belajar2::AnimasiBelajar(engine::Node* sender, int index) {
    if (automatic_ || !ready_) return;
    ready_ = false;
    sender->runAction(learn::press(0.8f, 1.0f));
    card_->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)));
    cardLetter_->setTexture(tables::letterPicture(index + 1));
    cardName_->setString(learn::letterNames[static_cast<size_t>(index)]);
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound(tables::letterSound(index + 1));
    scheduleOnce([this](float dt) { ZoomOut(dt); }, 1.0f, "ZoomOut");
}

void Belajar2::ZoomOut(float /*elapsed*/) {
    card_->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.0f)));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { ready_ = true; })));
}

void Belajar2::Otomatis() {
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

void Belajar2::Otomatis_time(float /*elapsed*/) {
    if (index_ >= 0) {
        engine::MenuItemImage* previous = grid_[static_cast<size_t>(index_)];
        previous->stopAllActions();
        previous->setScale(kGridScale);
    }
    index_ = learn::nextIndex(index_);
    grid_[static_cast<size_t>(index_)]->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 0.75f), engine::ScaleTo::create(0.2f, kGridScale))));
    cardName_->setString(learn::letterNames[static_cast<size_t>(index_)]);
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound(tables::letterSound(index_ + 1));
}

void Belajar2::GoToBelajar() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    MyAudioManager::getInstance()->stopAllSfx();
    learn::playSound("sound/touch.mp3");
    MyAudioManager::getInstance()->setBgmVolume(0.3f);
    if (_Helper::KLIKBUTTON == 1) backItem_->runAction(learn::pulse());
    learn::returnToBelajar(*this);
}

void Belajar2::Opsi1Clicked() {
    MyAudioManager::getInstance()->stopAllSfx();
    engine::Director::getInstance()->replaceScene(Belajar1::createScene());
}

void Belajar2::Opsi2Clicked() {}

void Belajar2::onKeyReleased(engine::KeyCode code) {
    if (code != engine::KeyCode::Back) return;
    _Helper::KLIKBUTTON = 0;
    GoToBelajar();
}
