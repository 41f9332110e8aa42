#include "learn/Belajar1.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "learn/Belajar2.h"
#include "learn/LearnCommon.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/_Helper.h"

namespace {

constexpr const char* kAutoOff = "belajar/b_otomatis1.png";
constexpr const char* kAutoOn = "belajar/b_otomatis2.png";
constexpr const char* kAutoTimer = "Otomatis_time";

}  // namespace

std::shared_ptr<engine::Scene> Belajar1::createScene() {
    return makeSceneWith<Belajar1>();
}

bool Belajar1::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->setBgmVolume(0.0f);
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 c{vs.width / 2, vs.height / 2};
    engine::log("visible: %i", static_cast<int>((vs.width - 1280) / 2));
    setKeyboardEnabled(true);

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(c);
    addChild(bg);

    auto back = engine::MenuItemImage::create("stage/b_back.png", "stage/b_back.png",
                                              [this](engine::Node*) { GoToBelajar(); });
    back->setPosition(back->getContentSize().width / 2 + 5,
                      vs.height - back->getContentSize().height / 2 - 5);
    backItem_ = learn::addInOwnMenu(*this, back);
    _Helper::KLIKBUTTON = 1;
    _Helper::ISSEKALI = true;

    auto sound = engine::MenuItemImage::create("gameplay/b_sound.png", "gameplay/b_sound.png",
                                               [this](engine::Node*) { PlaySound(); });
    sound->setPosition(vs.width - sound->getContentSize().width / 2 - 5,
                       vs.height - sound->getContentSize().height / 2 - 5);
    soundItem_ = learn::addInOwnMenu(*this, sound);

    auto frame = engine::Button::create("belajar/box1.png", "belajar/box1.png", "");
    frame->setPosition(c.x, c.y + 25);
    addChild(frame);
    frame_ = frame.get();
    const engine::Vec2 f = frame->getPosition();
    const engine::Size fs = frame->getContentSize();

    // Each side: a turning ring under its arrow, both stepping the card.
    auto addSide = [&](float x, const char* arrowPicture, void (Belajar1::*handler)(), engine::Button*& ring,
                       engine::MenuItemImage*& arrow) {
        auto r = engine::Button::create("belajar/button.png", "belajar/button.png", "");
        r->setPosition(x, f.y);
        r->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.2f, 5.0f)));
        r->addClickEventListener([this, handler](engine::Node*) { (this->*handler)(); });
        addChild(r);
        ring = r.get();
        auto a = engine::MenuItemImage::create(arrowPicture, arrowPicture,
                                               [this, handler](engine::Node*) { (this->*handler)(); });
        a->setPosition(x, f.y);
        arrow = learn::addInOwnMenu(*this, a);
    };
    addSide(f.x + fs.width / 2 + 120, "belajar/b_right.png", &Belajar1::NextObject, ringRight_, arrowRight_);
    addSide(f.x - fs.width / 2 - 120, "belajar/b_left.png", &Belajar1::PrevObject, ringLeft_, arrowLeft_);

    auto automatic =
        engine::MenuItemImage::create(kAutoOff, kAutoOff, kAutoOff, [this](engine::Node*) { Otomatis(); });
    automatic->setPosition(c.x + automatic->getContentSize().width / 2 + 15,
                           vs.height - automatic->getContentSize().height / 2 - 7);
    autoItem_ = learn::addInOwnMenu(*this, automatic);

    auto mode1 = engine::MenuItemImage::create("belajar/1a.png", "belajar/1b.png",
                                               [this](engine::Node*) { Opsi1Clicked(); });
    const float w1 = mode1->getContentSize().width;
    mode1->setPosition(c.x - w1 / 2 - 15, vs.height - w1 / 2 - 7);
    auto mode2 = engine::MenuItemImage::create("belajar/2b.png", "belajar/2a.png",
                                               [this](engine::Node*) { Opsi2Clicked(); });
    const float w2 = mode2->getContentSize().width;
    mode2->setPosition(mode1->getPositionX() - w2 - 30, vs.height - w2 / 2 - 7);
    auto modes = engine::Menu::create(mode1, mode2);
    modes->setPosition(engine::Vec2{0, 0});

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

    addChild(modes);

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

void Belajar1::step(engine::MenuItemImage* arrow, int index) {
    learn::tapFeedback();
    arrow->stopAllActions();
    arrow->runAction(learn::pulse());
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
    step(arrowRight_, learn::nextIndex(index_));
}

void Belajar1::PrevObject() {
    step(arrowLeft_, learn::prevIndex(index_));
}

void Belajar1::PlaySound() {
    learn::tapFeedback();
    learn::playSound(tables::letterSound(index_ + 1));
    soundItem_->stopAllActions();
    soundItem_->runAction(learn::pulse());
}

void Belajar1::Otomatis() {
    if (!autoReady_) return;
    autoReady_ = false;
    learn::tapFeedback();
    autoItem_->runAction(learn::pulse());

    automatic_ = !automatic_;
    for (engine::Node* n : {static_cast<engine::Node*>(arrowRight_), static_cast<engine::Node*>(arrowLeft_),
                            static_cast<engine::Node*>(ringRight_), static_cast<engine::Node*>(ringLeft_)}) {
        n->setVisible(!automatic_);
    }
    learn::setItemPictures(*autoItem_, automatic_ ? kAutoOn : kAutoOff);
    if (automatic_) {
        schedule([this](float dt) { Otomatis_time(dt); }, 2.0f, kAutoTimer);
    } else {
        unschedule(kAutoTimer);
    }

    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { autoReady_ = true; })));
}

void Belajar1::Otomatis_time(float /*elapsed*/) {
    learn::tapFeedback();
    index_ = learn::nextIndex(index_);
    showLetter();
    letter_->runAction(learn::hop());
    name_->setString(learn::letterNames[static_cast<size_t>(index_)]);
    learn::playSound(tables::letterSound(index_ + 1));
}

void Belajar1::GoToBelajar() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    MyAudioManager::getInstance()->stopAllSfx();
    MyAudioManager::getInstance()->setBgmVolume(0.3f);
    learn::playSound("sound/touch.mp3");
    if (_Helper::KLIKBUTTON == 1) backItem_->runAction(learn::pulse());
    learn::returnToBelajar(*this);
}

void Belajar1::Opsi1Clicked() {}

void Belajar1::Opsi2Clicked() {
    MyAudioManager::getInstance()->stopAllSfx();
    engine::Director::getInstance()->replaceScene(Belajar2::createScene());
}

void Belajar1::onKeyReleased(engine::KeyCode code) {
    if (code != engine::KeyCode::Back) return;
    _Helper::KLIKBUTTON = 0;
    GoToBelajar();
}
