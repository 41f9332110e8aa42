#include "learn/LearnCommon.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/transition.h"
#include "learn/Belajar.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"

namespace learn {

const std::array<const char*, kLetters> letterNames = {
    "alif", "ba",  "ta",  "tsa", "jim",   "ha", "kha", "dal", "dzal", "ra",  "zai", "sin",  "syin", "shad",
    "dhad", "tha", "zha", "ain", "ghain", "fa", "qaf", "kaf", "lam",  "mim", "nun", "wawu", "ha",   "ya",
};

namespace {

constexpr std::array<const char*, kLetters> kStems = {
    "",   "b",  "t",  "ts", "j",  "h", "kh", "d", "dz", "r", "z", "s", "sy", "sh",
    "dh", "th", "zh", "'",  "gh", "f", "q",  "k", "l",  "m", "n", "w", "h",  "y",
};

}  // namespace

void tapFeedback() {
    MyAudioManager::getInstance()->stopAllSfx();
    playSound("sound/touch.mp3");
}

void playSound(const std::string& path) {
    MyAudioManager::getInstance()->playSfx(path, 1.0f, false);
}

std::shared_ptr<engine::Sequence> pulse() {
    return press(0.8f, 1.0f);
}

std::shared_ptr<engine::Sequence> press(float low, float rest) {
    return engine::Sequence::create(engine::ScaleTo::create(0.1f, low), engine::ScaleTo::create(0.1f, rest));
}

std::shared_ptr<engine::Sequence> hop() {
    return engine::Sequence::create(engine::MoveBy::create(0.35f, engine::Vec2{0.f, 25.f}),
                                    engine::MoveBy::create(0.35f, engine::Vec2{0.f, -25.f}));
}

int nextIndex(int index) {
    return index >= kLetters - 1 ? 0 : index + 1;
}
int prevIndex(int index) {
    return index <= 0 ? kLetters - 1 : index - 1;
}

Syllables syllables(const std::string& vowel) {
    Syllables out;
    for (int i = 0; i < kLetters; ++i) out[static_cast<size_t>(i)] = kStems[static_cast<size_t>(i)] + vowel;
    return out;
}

std::string syllableSound(const std::string& folder, int letter) {
    return folder + _Helper::ToString(letter) + ".mp3";
}

engine::MenuItemImage* addInOwnMenu(engine::Node& parent, std::shared_ptr<engine::MenuItemImage> item,
                                    int z) {
    engine::MenuItemImage* raw = item.get();
    auto menu = engine::Menu::create(std::move(item));
    menu->setPosition(engine::Vec2{0, 0});
    parent.addChild(menu, z);
    return raw;
}

void setItemPictures(engine::MenuItemImage& item, const std::string& picture) {
    item.setNormalImage(picture);
    item.setSelectedImage(picture);
    item.setDisabledImage(picture);
}

void setButtonPictures(engine::Button& button, const std::string& normal, const std::string& pressed) {
    button.loadTextures(normal, pressed, "");
}

std::shared_ptr<engine::Label> makeLabel(const std::string& text, float size) {
    auto label = engine::Label::createWithTTF(text, "fonts/po.ttf", size, engine::Size{},
                                              engine::TextHAlign::Left, engine::TextVAlign::Top);
    label->setTextColor(
        engine::Color4B{0x3B, 0x2F, 0x55, 0xFF});  // the letters' ink: white vanishes on the card
    return label;
}

void returnToBelajar(engine::Node& runner) {
    runner.runAction(
        engine::Sequence::create(engine::DelayTime::create(0.3f), engine::CallFunc::create([] {
                                     engine::Director::getInstance()->replaceScene(
                                         engine::TransitionFade::create(0.5f, Belajar::createScene()));
                                 })));
}

}  // namespace learn
