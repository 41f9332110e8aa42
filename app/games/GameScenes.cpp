/*
 * Builds the pieces the games share: a game number becomes a scene, random draws and practice
 * plans supply questions, and small factories make top boxes, corner buttons, slides and answer
 * effects. The functions keep no state of their own; they lean on the audio manager, the engine's
 * random generator, Practice::chosen and the letter range in _Helper. The box and button factories
 * return a node the caller must still add, while openGame, addAnswerPicture, addSparkle and
 * flyPoints add theirs themselves. A game calls openGame first, so that the background lies under
 * what it adds later.
 */
#include "games/GameScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "shell/Practice.h"
#include "shell/ScreenTable.h"
#include "shell/_Helper.h"

// The array follows the menu, not the numbers in the names: button 3 opens "Play6" and button 5
// opens "Play3".
const char* gameSceneName(int learnPlay) {
    // In the order of the game menu's buttons.
    static constexpr const char* kScenes[6] = {"Play1", "Play2", "Play6", "Play4", "Play3", "Play5"};
    // The range is checked before the index is used, so 0 or 7 never reads outside the array.
    return learnPlay >= 1 && learnPlay <= 6 ? kScenes[learnPlay - 1] : "";
}

std::shared_ptr<engine::Scene> makeGameScene(int learnPlay) {
    const ScreenFactory factory = screenFactory(gameSceneName(learnPlay));
    // No factory means no scene: the result can be null and has to be checked before use.
    return factory ? factory() : nullptr;
}

void addSparkle(engine::Node* parent, engine::Vec2 position) {
    auto sparkle = engine::ParticleSystem::create("gameplay/bintang_particle.plist");
    // The sparkle is only decoration, so an effect that cannot be created is left out and the
    // answer goes on.
    if (!sparkle) return;
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(position);
    parent->addChild(sparkle);
}

std::string clockText(float timeLeft) {
    const int s = static_cast<int>(std::floor(timeLeft));
    // 605.2 s gives s = 605, m = 10 and sec = 5, so "10:05"; up to 599 s the minutes have one
    // digit and get a leading zero.
    const int m = s / 60;
    const int sec = s - 60 * m;
    return std::string(s <= 599 ? "0" : "") + _Helper::ToString(m) + ":" + (sec < 10 ? "0" : "") +
           _Helper::ToString(sec);
}

// praise() picks among these same four "benar" voices, so a change to its range needs a change
// here too.
void preloadAnswerSounds(const engine::Node& layer) {
    audio()->preloadSfx(layer, {"sound/ceting.mp3", "sound/salah.mp3", "sound/benar1.mp3", "sound/benar2.mp3",
                                "sound/benar3.mp3", "sound/benar4.mp3"});
}

void preloadRangeSounds(const engine::Node& layer, std::initializer_list<const char*> marks) {
    for (int letter = _Helper::random_min; letter <= _Helper::random_max; ++letter) {
        // Without marks the loop below has nothing to run over, so the plain letter is loaded
        // here; with marks only the marked syllables are.
        if (marks.size() == 0) audio()->preloadSfx(layer, tables::letterSound(letter));
        for (const char* mark : marks) audio()->preloadSfx(layer, tables::syllableSound(mark, letter));
    }
}

MyAudioManager* audio() {
    return MyAudioManager::getInstance();
}

int randomIn(int low, int high) {
    return engine::Engine::get().random().range(low, high);
}

std::unique_ptr<Practice> latihanFor(std::vector<std::string> items) {
    // Null is how a game tells the two modes apart: without a plan it draws from the level's
    // range.
    if (!Practice::chosen) return nullptr;
    return std::make_unique<Practice>(std::move(items), Practice::Options{});
}

// Mastery and time are read at each call, not once when the plan is made; randomIn is handed over
// so that practice and levels draw from one generator.
std::string latihanNext(Practice& plan) {
    return plan.next(Learner::mastery(), Learner::now(), randomIn);
}

std::vector<std::string> latihanOthers(const Practice& plan, const std::string& item, int count,
                                       const std::vector<std::string>& pool) {
    return plan.others(item, count, pool, Learner::mastery(), Learner::now(), randomIn);
}

std::vector<std::string> letterItems() {
    std::vector<std::string> v;
    for (int l = 1; l <= tables::kLetterCount; ++l) v.push_back(Learner::letterItem(l));
    return v;
}

std::vector<std::string> shapeItems() {
    std::vector<std::string> v;
    for (int l = 1; l <= tables::kLetterCount; ++l) v.push_back(Learner::shapeItem(l));
    return v;
}

int itemLetter(const std::string& item) {
    // atoi stops at the first character that is not a digit; an item without leading digits gives
    // 0, which is no letter.
    return std::atoi(item.c_str());
}

int itemMark(const std::string& item) {
    // In "12an" the first non-digit is at 2, which leaves "an". A bare "12" has none: the search
    // returns npos, min turns that into the size 2, and substr gives an empty mark instead of
    // throwing.
    const std::string mark = item.substr(std::min(item.size(), item.find_first_not_of("0123456789")));
    if (mark == "a" || mark == "an") return 0;
    if (mark == "i" || mark == "in") return 1;
    if (mark == "u" || mark == "un") return 2;
    return -1;
}

std::shared_ptr<engine::Sprite> makeCountBox(const CountBoxLook& look, const std::string& icon,
                                             const std::string& text, engine::Label*& count) {
    auto box = engine::Sprite::create("gameplay/box-top.png");
    auto mark = engine::Sprite::create(icon);
    mark->setPosition(look.iconX, box->getContentSize().height / 2);
    mark->setScale(look.iconScale);
    box->addChild(mark);
    auto label = engine::Label::createWithTTF(text, look.font, look.fontSize);
    label->setTextColor(engine::Color4B::WHITE);
    label->setPosition(look.countAt);
    box->addChild(label);
    // The label lives as a child of the box, so this plain pointer is good only as long as the box
    // is.
    count = label.get();
    return box;
}

void openGame(engine::Layer& game) {
    audio()->setBgmVolume(0.1f);
    game.setKeyboardEnabled(true);
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    game.addChild(bg);
}

engine::Sprite* addAnswerPicture(engine::Node& game, const std::string& picture) {
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    auto sprite = engine::Sprite::create(picture);
    sprite->setPosition(vs.width / 2, vs.height / 2);
    // Scaling to 1 pops the picture up and scaling back to 0 puts it away, so one sprite serves
    // the whole game.
    sprite->setScale(0.f);
    game.addChild(sprite);
    return sprite.get();
}

engine::Vec2 topBoxHome(const engine::Node& box, float x) {
    const float H = engine::Director::getInstance()->getVisibleSize().height;
    return {x, H - box.getContentSize().height / 2 - 10};
}

engine::Vec2 aboveScreen(const engine::Node& box, float x) {
    const float H = engine::Director::getInstance()->getVisibleSize().height;
    // A whole box height above the edge, not half: on a screen 768 high a box 100 high is centred
    // at 868, with its lower edge at 818.
    return {x, H + box.getContentSize().height};
}

std::shared_ptr<engine::Button> makeCornerButton(const std::string& picture, Corner corner,
                                                 std::function<void()> onClick) {
    auto button = engine::Button::create(picture, picture, picture);
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Size s = button->getContentSize();
    // On a screen 1280 wide, a button 80 wide rests at x = 50 on the left and at 1280 - 40 - 10 =
    // 1230 on the right.
    const float x = corner == Corner::TopLeft ? s.width / 2 + 10 : vs.width - s.width / 2 - 10;
    slideIn(*button, beyondCorner(*button, corner), {x, vs.height - 10 - s.height / 2});
    button->addClickEventListener([onClick = std::move(onClick)](engine::Node*) { onClick(); });
    return button;
}

engine::Vec2 beyondCorner(const engine::Node& button, Corner corner) {
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Size s = button.getContentSize();
    return {corner == Corner::TopLeft ? -s.width : vs.width + s.width, vs.height + s.height};
}

void slideIn(engine::Node& node, engine::Vec2 from, engine::Vec2 to) {
    // Must come first: MoveTo sets out from where the node stands when the action starts.
    node.setPosition(from);
    node.runAction(engine::EaseBackOut::create(engine::MoveTo::create(1.0f, to)));
}

// Only builds the action; the caller runs it on the node that is to leave.
std::shared_ptr<engine::Sequence> slideOut(float delay, engine::Vec2 to) {
    return engine::Sequence::create(engine::DelayTime::create(delay),
                                    engine::EaseBackIn::create(engine::MoveTo::create(1.0f, to)));
}

void flyPoints(engine::Node& parent, const std::string& text, engine::Vec2 from, engine::Vec2 to,
               std::function<void()> arrived) {
    auto points = engine::Label::createWithTTF(text, "fonts/po.ttf", 40);
    points->enableOutline(engine::Color4B::BLACK, 5);
    points->setPosition(from);
    parent.addChild(points, 1);
    // The order counts: `arrived` runs while the label is still in the parent, and the label
    // removes itself after that.
    points->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, to),
                                               engine::CallFunc::create(std::move(arrived)),
                                               engine::RemoveSelf::create()));
}

void praise(engine::Sprite& picture) {
    // One draw serves both sides, so voice and picture match: 3 plays benar3.mp3 and shows
    // benar3.png. The picture grows from its present scale, so it must be back at 0 before it can
    // pop up again.
    const std::string k = _Helper::ToString(randomIn(1, 4));
    audio()->playSfx("sound/benar" + k + ".mp3", 1.0f, false);
    picture.setTexture("gameplay/benar" + k + ".png");
    picture.runAction(engine::EaseBackOut::create(engine::ScaleTo::create(1.0f, 1.0f)));
}
