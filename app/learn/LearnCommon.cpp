/*
 * Supplies the building blocks of the learning scenes: sounds, short animations, letter
 * arithmetic, menu items and the fixed frame of a list screen. The functions keep no state of
 * their own. What they add goes to a parent node, and callers get raw pointers that hold only
 * while that parent keeps the nodes. addListModeParts ties most of it together: it runs the
 * smaller makers in drawing order and returns the pointers a scene needs later. A scene is left
 * either through leaveForBelajar, which can refuse, or through switchMode, which acts at once.
 */
#include "learn/LearnCommon.h"

#include <cctype>
#include <utility>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "engine/types.h"
#include "learn/Belajar.h"
#include "shell/Feedback.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

namespace learn {

// Also reports the path to Learner, a step that a sound played straight through the audio manager
// would miss.
void playSound(const std::string& path) {
    MyAudioManager::getInstance()->playSfx(path, 1.0f, false);
    Learner::viewedSound(path);
}

std::shared_ptr<engine::Sequence> press(float low, float rest) {
    return engine::Sequence::create(engine::ScaleTo::create(0.1f, low), engine::ScaleTo::create(0.1f, rest));
}

// Both moves are relative, so they cancel out only when the sequence runs to its end: stopped at
// the top, the node stays 25 points high until its position is set again.
std::shared_ptr<engine::Sequence> hop() {
    return engine::Sequence::create(engine::MoveBy::create(0.35f, engine::Vec2{0.f, 25.f}),
                                    engine::MoveBy::create(0.35f, engine::Vec2{0.f, -25.f}));
}

// Takes 0-based indexes. With 28 letters, 27 wraps to 0, and -1 gives 0 too, so a caller may start
// from before the first letter.
int nextIndex(int index) {
    return index >= tables::kLetterCount - 1 ? 0 : index + 1;
}
// The mirror of nextIndex: 0, or a value below it, wraps to the last index, 27 for 28 letters.
int prevIndex(int index) {
    return index <= 0 ? tables::kLetterCount - 1 : index - 1;
}

// Lowers a copy of each reading, so the table keeps its own case. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
Syllables syllables(const tables::SyllableTable& readings) {
    Syllables out;
    for (size_t i = 0; i < out.size(); ++i) {
        std::string text = readings[i];
        // The readings are plain ASCII.
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        out[i] = std::move(text);
    }
    return out;
}

// The path functions take letter numbers from 1, not indexes, hence the loop bounds. A null mark
// selects the bare letter sounds.
void preloadLetterSounds(const engine::Node& layer, const char* mark) {
    for (int letter = 1; letter <= tables::kLetterCount; ++letter)
        MyAudioManager::getInstance()->preloadSfx(
            layer, mark ? tables::syllableSound(mark, letter) : tables::letterSound(letter));
}

engine::MenuItemImage* addInOwnMenu(engine::Node& parent, std::shared_ptr<engine::MenuItemImage> item,
                                    int z) {
    // Read before the move below, which leaves the shared pointer empty. The caller gets no
    // ownership with it.
    engine::MenuItemImage* raw = item.get();
    auto menu = engine::Menu::create(std::move(item));
    // With the menu at the origin, the item's position reads directly as a position in the parent.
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


engine::Vec2 markBesideLetter(engine::Vec2 at, const engine::Size& box, float scale, float markHeight,
                              bool below) {
    // The letter pictures keep 21 points of empty rows above and below the ink
    // (the margin of the letter recipe); the mark's own picture has a few
    // empty rows round its ink, which leaves the gap.
    constexpr float kInkInset = 22.0f;
    // Distance from the letter's centre to the mark's centre. A box 200 high at scale 1 with a
    // mark 40 high gives (100 - 22) * 1 + 20 = 98. At scale 2 it is 156 + 20 = 176: the mark's
    // height is not scaled, so it must be given as drawn.
    const float edge = (box.height / 2 - kInkInset) * scale + markHeight / 2;
    return {at.x, below ? at.y - edge : at.y + edge};
}

// The mark is a child of the letter here, so the box's own centre and scale 1 serve; the letter's
// scale then applies to both.
engine::Vec2 markInLetterBox(const engine::Size& box, float markHeight, bool below) {
    return markBesideLetter({box.width / 2, box.height / 2}, box, 1.0f, markHeight, below);
}

std::shared_ptr<engine::Label> makeLabel(const std::string& text, float size) {
    auto label = engine::Label::createWithTTF(text, "fonts/po.ttf", size, engine::Size{},
                                              engine::TextHAlign::Left, engine::TextVAlign::Top);
    label->setTextColor(
        engine::Color4B{0x3B, 0x2F, 0x55, 0xFF});  // the letters' ink: white vanishes on the card
    return label;
}

std::shared_ptr<engine::MenuItemImage> makeBackItem(const engine::Size& vs, float margin,
                                                    std::function<void()> handler) {
    auto back = engine::MenuItemImage::create("stage/b_back.png", "stage/b_back.png",
                                              [handler = std::move(handler)](engine::Node*) { handler(); });
    const engine::Size bs = back->getContentSize();
    // Positions are centres, so half the size is added to the margin: an item 80 wide with margin
    // 7 sits at x = 47 and its left edge at 7.
    back->setPosition(bs.width / 2 + margin, vs.height - bs.height / 2 - margin);
    return back;
}

std::shared_ptr<engine::MenuItemImage> makeSoundItem(const engine::Size& vs, float margin,
                                                     std::function<void()> handler) {
    auto sound = engine::MenuItemImage::create("gameplay/b_sound.png", "gameplay/b_sound.png",
                                               [handler = std::move(handler)](engine::Node*) { handler(); });
    const engine::Size ss = sound->getContentSize();
    sound->setPosition(vs.width - ss.width / 2 - margin, vs.height - ss.height / 2 - margin);
    return sound;
}

void leaveForBelajar(engine::MenuItemImage& backItem, engine::Node& screen) {
    // When the return is refused, nothing more happens and the theme volume stays as it is. The
    // scene to open is created inside the callback, not at the tap.
    if (!leaveByBack(screen, &backItem, 0.3f, [] {
            engine::Director::getInstance()->replaceScene(
                engine::TransitionFade::create(0.5f, Belajar::createScene()));
        }))
        return;
    MyAudioManager::getInstance()->setBgmVolume(0.3f);
}

std::shared_ptr<engine::MenuItemImage> makeAutomaticItem(std::function<void()> handler) {
    return engine::MenuItemImage::create(kAutoOff, kAutoOff, kAutoOff,
                                         [handler = std::move(handler)](engine::Node*) { handler(); });
}

ArrowSide addArrowSide(engine::Node& parent, engine::Vec2 at, const char* arrowPicture,
                       const std::function<void()>& handler) {
    ArrowSide side;
    // The ring is added before the arrow, so the arrow is drawn over it. Each gets its own copy of
    // the handler.
    auto ring = engine::Button::create("belajar/button.png", "belajar/button.png", "");
    ring->setPosition(at);
    // 5 degrees every 0.2 s is 25 degrees a second, a full turn in 14.4 s.
    ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.2f, 5.0f)));
    ring->addClickEventListener([handler](engine::Node*) { handler(); });
    parent.addChild(ring);
    side.ring = ring.get();
    auto arrow =
        engine::MenuItemImage::create(arrowPicture, arrowPicture, [handler](engine::Node*) { handler(); });
    arrow->setPosition(at);
    side.arrow = addInOwnMenu(parent, arrow);
    return side;
}

void showArrows(const ArrowSide& left, const ArrowSide& right, bool shown) {
    for (const ArrowSide* side : {&left, &right}) {
        side->ring->setVisible(shown);
        side->arrow->setVisible(shown);
    }
}

std::shared_ptr<engine::Menu> makeListModeMenu(const engine::Size& vs, std::function<void()> opsi1,
                                               std::function<void()> opsi2) {
    auto mode1 = engine::MenuItemImage::create("belajar/1a.png", "belajar/1b.png",
                                               [opsi1 = std::move(opsi1)](engine::Node*) { opsi1(); });
    const float w1 = mode1->getContentSize().width;
    // The right edge ends 15 points left of the centre; the automatic item starts 15 points right
    // of it, so the two leave a gap of 30. With items 100 wide on a 1280 screen, this one is
    // centred at 575 and the next at 445, again 30 points apart.
    mode1->setPosition(vs.width / 2 - w1 / 2 - 15, vs.height - w1 / 2 - 7);
    auto mode2 = engine::MenuItemImage::create("belajar/2b.png", "belajar/2a.png",
                                               [opsi2 = std::move(opsi2)](engine::Node*) { opsi2(); });
    const float w2 = mode2->getContentSize().width;
    // Both rows use half the item's width, not its height.
    mode2->setPosition(mode1->getPositionX() - w2 - 30, vs.height - w2 / 2 - 7);
    auto modes = engine::Menu::create(mode1, mode2);
    modes->setPosition(engine::Vec2{0, 0});
    return modes;
}

ListModeParts addListModeParts(engine::Layer& screen, const ListModeLook& look, ListModeActions actions) {
    ListModeParts parts;
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 c{vs.width / 2, vs.height / 2};
    // Logs half of the width beyond 1280: a visible width of 1480 gives 100.
    engine::log("visible: %i", static_cast<int>((vs.width - 1280) / 2));
    screen.setKeyboardEnabled(true);

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(c);
    screen.addChild(bg);

    parts.back = addInOwnMenu(screen, makeBackItem(vs, look.margin, std::move(actions.back)));
    armTapGate();
    parts.sound = addInOwnMenu(screen, makeSoundItem(vs, look.margin, std::move(actions.sound)));

    auto card = engine::Button::create(look.framePicture, look.framePicture, "");
    card->setPosition(c.x, c.y + 25);
    // The listener is added only for a callback that is set, since calling an empty std::function
    // throws.
    if (actions.card) card->addClickEventListener([tap = std::move(actions.card)](engine::Node*) { tap(); });
    screen.addChild(card);
    parts.card = card.get();
    const engine::Vec2 f = card->getPosition();
    const float fw = card->getContentSize().width;

    // Each side: a turning ring under its arrow, both stepping the card.
    parts.right = addArrowSide(screen, {f.x + fw / 2 + look.arrowGap, f.y}, "belajar/b_right.png", actions.next);
    // The arrows' handlers are passed without a move because addArrowSide copies them twice. A
    // card 400 wide with a gap of 60 puts each arrow 260 points from the card's centre.
    parts.left = addArrowSide(screen, {f.x - fw / 2 - look.arrowGap, f.y}, "belajar/b_left.png", actions.prev);

    auto automatic = makeAutomaticItem(std::move(actions.automatic));
    automatic->setPosition(c.x + automatic->getContentSize().width / 2 + 15,
                           vs.height - automatic->getContentSize().height / 2 - 7);
    parts.automatic = addInOwnMenu(screen, automatic);

    screen.addChild(makeListModeMenu(vs, std::move(actions.opsi1), std::move(actions.opsi2)));
    return parts;
}

void switchMode(std::shared_ptr<engine::Scene> (*otherMode)()) {
    // Comes before otherMode() builds the new scene, so that a sound started during its creation
    // is not cut off as well.
    MyAudioManager::getInstance()->stopAllSfx();
    engine::Director::getInstance()->replaceScene(otherMode());
}

void pressAgain(engine::Node& item) {
    // Stops every action on the item, not just an earlier press, so a pulse or other loop running
    // on it has to be started again by its owner.
    item.stopAllActions();
    item.runAction(squeeze());
}

}  // namespace learn
