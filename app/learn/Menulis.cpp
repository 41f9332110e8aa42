/*
 * Lets a child trace a letter with a finger and rewards the finished shape. Touches are converted
 * into the letter picture's box and passed to judge_, which holds the progress along the strokes;
 * afterInput then draws the new ink, refreshes the guides and restarts the hint countdown. When
 * the last stroke is done, lettersDone records the letter and runs the praise on chain_.
 * showLetter is the one way to change letters and resets everything the previous one left behind.
 * Two flags close the input: written_ until the next showLetter, leaving_ once a return has been
 * accepted.
 */
#include "learn/Menulis.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "learn/Belajar.h"
#include "learn/LearnCommon.h"
#include "shell/AdmobHelper.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/SceneLeave.h"
#include "shell/_Helper.h"

namespace {

constexpr const char* kSheet = "trace/strokes.plist";
constexpr const char* kActivity = "Menulis";
constexpr const char* kHintTimer = "menulis_hint";
constexpr float kInkStep = 6;     // points between two ink discs
constexpr float kGuideStep = 18;  // points between two guide dots
constexpr float kHintAfter = 4;   // seconds without progress before the hand shows the way
// With 28 letters the picker spans 27 * 42 = 1134 points between the centres of its first and last
// items.
constexpr float kPickerStep = 42;
constexpr float kPickerScale = 0.34f;
const engine::Color3B kInk{142, 111, 224};  // the ink discs' purple

// A path going straight up has an atan2 of 90 degrees; the result is -90, which turns the
// right-pointing arrow upwards.
float angleOf(engine::Vec2 from, engine::Vec2 to) {
    // Rotation is clockwise in degrees; the arrow picture points right.
    return -std::atan2(to.y - from.y, to.x - from.x) * 180.f / 3.14159265f;
}

}  // namespace

// A null back makes GoBack return to the learning menu; otherwise it opens the scene that back
// creates.
std::shared_ptr<engine::Scene> Menulis::createScene(int letter, SceneMaker back) {
    return makeSceneWith<Menulis>(letter, back);
}

// Out-of-range numbers are pulled to the nearest letter (0 becomes 1), because letter_ - 1 indexes
// the names, the picker and the stars without further checks.
Menulis::Menulis(int letter, SceneMaker back)
    : letter_(std::clamp(letter, 1, tables::kLetterCount)), back_(back) {}

std::set<int> Menulis::writtenLetters() {
    // A written letter is kept as the chosen child's view of its shape, by this screen.
    std::set<int> out;
    for (const Answer& a : Learner::store().answers(Learner::current().id)) {
        // Only this screen's entries without options count. The set absorbs repeats, so a letter
        // written five times appears once.
        if (a.activity != kActivity || a.options != 0) continue;
        for (int n = 1; n <= tables::kLetterCount; ++n)
            if (a.item == Learner::shapeItem(n)) out.insert(n);
    }
    return out;
}

// Builds the nodes once; what depends on the letter is filled in by showLetter at the end. That
// call must stay last, since it uses the sheet, the picker items, next_ and the nodes on the
// letter.
bool Menulis::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("[STAGE] Menulis");
    // The theme is silent on this screen; the return through leaveForBelajar raises it to 0.3.
    MyAudioManager::getInstance()->setBgmVolume(0.0f);
    learn::preloadLetterSounds(*this);
    MyAudioManager::getInstance()->preloadSfx(*this, {"sound/ceting.mp3", "sound/star.mp3", "sound/benar1.mp3",
                                                      "sound/benar2.mp3", "sound/benar3.mp3", "sound/benar4.mp3"});
    setKeyboardEnabled(true);
    setTouchEnabled(true);
    sheet_ = learn::loadTraceSheet(kSheet);

    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 c{vs.width / 2, vs.height / 2};
    const engine::Vec2 at{c.x, c.y + 16};

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(c);
    addChild(bg, 0);

    auto panel = engine::Sprite::create("trace/panel.png");
    panel->setPosition(at);
    addChild(panel, 1);

    // Created without a picture, which showLetter sets. Ink, guides, cue, clean shape and hand are
    // its children, so the judge's points can be used as their positions unchanged.
    auto letter = engine::Sprite::create();
    letter->setPosition(at);
    addChild(letter, 2);
    letterSprite_ = letter.get();
    for (auto** layer : {&ink_, &guides_, &cue_}) {
        auto n = engine::Node::create();
        letter->addChild(n, 1);
        *layer = n.get();
    }
    auto done = engine::Sprite::create();
    done->setColor(kInk);
    letter->addChild(done, 2);
    done_ = done.get();
    auto hand = engine::Sprite::create("trace/hand.png");
    // The picture is held at a point 26% across and 95% up, so that point, not the centre, follows
    // the stroke.
    hand->setAnchorPoint({0.26f, 0.95f});
    hand->setVisible(false);
    letter->addChild(hand, 3);
    hand_ = hand.get();
    // The praise sequence runs on a node of its own, so showLetter can cancel it without stopping
    // other actions of the layer.
    auto chain = engine::Node::create();
    addChild(chain, 6);
    chain_ = chain.get();

    auto name = learn::makeLabel("", 50);
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(c.x, vs.height - 52);
    addChild(name, 3);
    name_ = name.get();

    backItem_ = learn::addInOwnMenu(*this, learn::makeBackItem(vs, 7, [this] { GoBack(); }), 4);
    armTapGate();
    auto prev = engine::MenuItemImage::create("belajar/b_left.png", "belajar/b_left.png",
                                              [this](engine::Node*) { PrevLetter(); });
    prev->setPosition(at.x - 370, at.y);
    learn::addInOwnMenu(*this, prev, 4);
    auto next = engine::MenuItemImage::create("belajar/b_right.png", "belajar/b_right.png",
                                              [this](engine::Node*) { NextLetter(); });
    next->setPosition(at.x + 370, at.y);
    next_ = learn::addInOwnMenu(*this, next, 4);

    // The picker in reading order: alif at the right, ya at the left.
    auto pick = engine::Sprite::create("trace/pick.png");
    addChild(pick, 3);
    pick_ = pick.get();
    const std::set<int> written = writtenLetters();
    for (int n = 1; n <= tables::kLetterCount; ++n) {
        // Letter 1 lies 42 * 27 / 2 = 567 points right of the centre and each further letter 42
        // points more to the left, down to 567 points left for letter 28.
        const float x = c.x + kPickerStep * (tables::kLetterCount - 1) / 2.f - kPickerStep * static_cast<float>(n - 1);
        auto item = engine::MenuItemImage::create(tables::letterPicture(n), tables::letterPicture(n),
                                                  [this, n](engine::Node*) { ChooseLetter(n); });
        item->setScale(kPickerScale);
        item->setPosition(x, 44);
        item->setName("pilih_" + _Helper::ToString(n));
        // Pushed in letter order, like the stars below, so letter n is found at index n - 1 in
        // both.
        picker_.push_back(learn::addInOwnMenu(*this, item, 4));
        auto star = engine::Sprite::create("trace/star.png");
        star->setPosition(x + 14, 66);
        star->setVisible(written.count(n) > 0);
        addChild(star, 5);
        stars_.push_back(star.get());
    }

    showLetter(letter_);
    return true;
}

engine::Vec2 Menulis::boxToScene(engine::Vec2 p) const {
    return letterSprite_->convertToWorldSpace(p);
}

// The inverse of boxToScene. Touches must pass through here before they reach the judge, whose
// points are in the letter's box.
engine::Vec2 Menulis::toBox(engine::Vec2 scenePoint) const {
    return letterSprite_->convertToNodeSpace(scenePoint);
}

// Expects a letter from 1 to kLetterCount: the constructor, the wrapping arrows and the picker all
// supply one, and nothing is clamped here.
void Menulis::showLetter(int letter) {
    letter_ = letter;
    written_ = false;
    // Drops praise steps still pending for the previous letter; they read letter_ when they run
    // and would otherwise mark the star of the new one. A praise picture already on screen has its
    // own actions and still removes itself.
    chain_->stopAllActions();
    next_->stopAllActions();
    // A pulse stopped midway leaves the arrow enlarged, so its scale is put back by hand.
    next_->setScale(1.0f);
    letterSprite_->setTexture("trace/" + _Helper::ToString(letter) + ".png");
    done_->setTexture("trace/" + _Helper::ToString(letter) + ".png");
    // Read after the new picture is set, as the size comes from it.
    const engine::Size box = letterSprite_->getContentSize();
    done_->setPosition(box.width / 2, box.height / 2);
    done_->setVisible(false);
    ink_->removeAllChildren();
    // After a finished letter the ink may still be fading out or be fully transparent. Without the
    // stop and the opacity reset, the new ink would be invisible.
    ink_->stopAllActions();
    ink_->setOpacity(255);
    inkStroke_ = 0;
    inked_ = 0;
    name_->setString(learn::letterNames[static_cast<size_t>(letter - 1)]);
    markPicker();

    // If the sheet has no entry for the letter, the judge stays empty: the letter is shown and
    // sounded, but guides, hints and touches all return early.
    judge_.reset();
    const size_t index = static_cast<size_t>(letter - 1);
    if (index < sheet_.letters.size()) judge_.emplace(sheet_.letters[index]);
    showGuides();
    wait();
    learn::playSound(tables::letterSound(letter));
}

void Menulis::markPicker() {
    const engine::MenuItemImage* item = picker_[static_cast<size_t>(letter_ - 1)];
    // The picker's menus lie at the layer's origin, so an item's position is valid for pick_ as
    // well.
    pick_->setPosition(item->getPosition());
}

// Rebuilds the dots for the current stroke and those after it, so finished strokes lose theirs. A
// stroke 40 long gets dots at 0, 18 and 36; one of length 0 gets a single dot, drawn three times
// as large.
void Menulis::showGuides() {
    guides_->removeAllChildren();
    showCue();
    if (!judge_ || judge_->done()) return;
    for (size_t i = judge_->currentStroke(); i < judge_->strokeCount(); ++i) {
        const float len = judge_->length(i);
        for (float s = 0; s <= len; s += kGuideStep) {
            auto dot = engine::Sprite::create("trace/guide.png");
            dot->setPosition(judge_->pointAlong(i, s));
            if (len == 0) dot->setScale(3.0f);
            guides_->addChild(dot);
        }
    }
}

void Menulis::showCue() {
    cue_->removeAllChildren();
    if (!judge_ || judge_->done()) return;
    // Where the finger goes on: the stroke's start, or the end of its ink.
    const size_t cur = judge_->currentStroke();
    const float from = judge_->filled();
    auto start = engine::Sprite::create("trace/start.png");
    start->setPosition(judge_->pointAlong(cur, from));
    start->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.5f, 1.15f), engine::ScaleTo::create(0.5f, 1.0f))));
    cue_->addChild(start);
    // The arrow needs more than 60 points of stroke ahead. It sits 46 points on and takes its
    // direction from the points 30 and 62 ahead, evenly on both sides of it, so it follows a
    // curve.
    if (judge_->length(cur) - from > 60) {
        auto arrow = engine::Sprite::create("trace/arrow.png");
        arrow->setPosition(judge_->pointAlong(cur, from + 46));
        arrow->setRotation(angleOf(judge_->pointAlong(cur, from + 30), judge_->pointAlong(cur, from + 62)));
        cue_->addChild(arrow);
    }
}

// Adds only the ink still missing; inkStroke_ and inked_ remember where the last call ended. At 20
// points filled it lays discs at 0, 6, 12 and 18 and keeps 24; at 31 it goes on with 24 and 30.
// The outer loop catches up when one input finishes several strokes.
void Menulis::drawInk() {
    if (!judge_) return;
    auto lay = [this](engine::Vec2 p) {
        auto disc = engine::Sprite::create("trace/ink.png");
        disc->setPosition(p);
        // Scales the disc to the pen's full width: with a pen of 12 and a picture 48 wide the
        // scale is 0.5.
        disc->setScale(2.f * sheet_.pen / disc->getContentSize().width);
        ink_->addChild(disc);
    };
    while (inkStroke_ < judge_->strokeCount()) {
        const bool finished = inkStroke_ < judge_->currentStroke();
        const float target = finished ? judge_->length(inkStroke_) : judge_->filled();
        // Without this, a stroke not yet begun would already show a disc at its start, since the
        // loop below includes 0.
        if (!finished && target <= 0) return;
        for (; inked_ <= target; inked_ += kInkStep) lay(judge_->pointAlong(inkStroke_, inked_));
        if (!finished) return;
        // Steps of 6 rarely land on the stroke's exact end, so a finished stroke gets a last disc
        // there.
        lay(judge_->pointAlong(inkStroke_, target));
        ++inkStroke_;
        inked_ = 0;
    }
}

// Hides the hand and starts the countdown to the hint afresh. The old timer is removed first, so
// only one is pending; for a finished letter this is purely a clean-up.
void Menulis::wait() {
    unschedule(kHintTimer);
    hand_->stopAllActions();
    hand_->setVisible(false);
    if (!judge_ || judge_->done()) return;
    scheduleOnce([this](float) { showHint(); }, kHintAfter, kHintTimer);
}

void Menulis::showHint() {
    if (!judge_ || judge_->done()) return;
    const size_t cur = judge_->currentStroke();
    const float len = judge_->length(cur);
    hand_->setPosition(judge_->pointAlong(cur, judge_->filled()));
    hand_->setOpacity(0);
    hand_->setVisible(true);
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> steps;
    steps.push_back(engine::FadeIn::create(0.25f));
    // The hand follows the rest of the stroke in pieces of about 40 points. With length 200 and 50
    // filled there are 3 pieces, ending at 100, 150 and 200. At least one piece remains for a
    // short rest, and the pieces share 1.6 s whatever the length.
    const int parts = std::max(1, static_cast<int>((len - judge_->filled()) / 40));
    for (int k = 1; k <= parts; ++k) {
        const float s = judge_->filled() + (len - judge_->filled()) * static_cast<float>(k) / static_cast<float>(parts);
        steps.push_back(engine::MoveTo::create(1.6f / static_cast<float>(parts), judge_->pointAlong(cur, s)));
    }
    steps.push_back(engine::FadeOut::create(0.3f));
    // Ends by starting the countdown again, so the hint keeps returning until there is progress.
    steps.push_back(engine::CallFunc::create([this] { wait(); }));
    hand_->runAction(engine::Sequence::create(std::move(steps)));
}

// The caller notes the stroke and filled length before it feeds the judge, and must have checked
// that there is one. Comparing them afterwards shows whether the touch moved the writing on; only
// then does the hint countdown restart, so aimless touches don't hold the hand back.
void Menulis::afterInput(size_t strokeBefore, float filledBefore) {
    const int finished = judge_->takeFinished();
    drawInk();
    if (finished > 0) {
        showGuides();
        // The last stroke gets no stroke sound, as the letter's own sound follows in lettersDone.
        if (!judge_->done()) learn::playSound("sound/ceting.mp3");
    }
    if (judge_->done()) {
        lettersDone();
        return;
    }
    if (judge_->currentStroke() != strokeBefore || judge_->filled() > filledBefore) wait();
}

// Closes the input, records the letter and plays the reward: the letter's sound at once, the
// praise after 1.2 s, the star after 2 s. The record is what writtenLetters finds when the screen
// is next built.
void Menulis::lettersDone() {
    written_ = true;
    wait();
    guides_->removeAllChildren();
    cue_->removeAllChildren();
    Learner::viewed(kActivity, Learner::shapeItem(letter_));
    // The written letter settles into its clean shape over the ink.
    done_->setOpacity(0);
    done_->setVisible(true);
    done_->runAction(engine::FadeIn::create(0.4f));
    ink_->runAction(engine::FadeOut::create(0.4f));
    const int letter = letter_;
    chain_->runAction(engine::Sequence::create(
        engine::CallFunc::create([letter] { learn::playSound(tables::letterSound(letter)); }),
        engine::DelayTime::create(1.2f), engine::CallFunc::create([this] {
            // One number from 1 to 4 picks both the spoken praise and its picture, so they match.
            const std::string k = _Helper::ToString(engine::Engine::get().random().range(1, 4));
            learn::playSound("sound/benar" + k + ".mp3");
            auto praise = engine::Sprite::create("gameplay/benar" + k + ".png");
            praise->setPosition(letterSprite_->getPositionX(), letterSprite_->getPositionY() + 190);
            // Starts invisible at scale 0, grows, stays and shrinks, then removes itself after 2.3
            // s.
            praise->setScale(0);
            praise->runAction(engine::Sequence::create(
                engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 0.7f)), engine::DelayTime::create(1.5f),
                engine::ScaleTo::create(0.3f, 0), engine::RemoveSelf::create()));
            chain_->addChild(praise, 6);
        }),
        engine::DelayTime::create(0.8f), engine::CallFunc::create([this] {
            learn::playSound("sound/star.mp3");
            auto star = engine::Sprite::create("gameplay/result/star2.png");
            star->setPosition(letterSprite_->getPositionX() + 230, letterSprite_->getPositionY() + 200);
            star->setScale(0);
            star->runAction(engine::Sequence::create(
                engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 0.7f)), engine::DelayTime::create(1.6f),
                engine::ScaleTo::create(0.3f, 0), engine::RemoveSelf::create()));
            chain_->addChild(star, 6);
            stars_[static_cast<size_t>(letter_ - 1)]->setVisible(true);
            // The next letter is offered.
            next_->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::ScaleTo::create(0.4f, 1.15f), engine::ScaleTo::create(0.4f, 1.0f))));
        })));
}

bool Menulis::onTouchBegan(engine::Touch& touch) {
    if (leaving_ || written_ || !judge_) return false;
    const engine::Vec2 p = toBox(touch.getLocation());
    const float size = sheet_.size;
    // A touch may start up to 40 points outside the box: for a size of 400, from -40 to 440 on
    // both axes.
    if (p.x < -40 || p.y < -40 || p.x > size + 40 || p.y > size + 40) return false;
    const size_t stroke = judge_->currentStroke();
    const float filled = judge_->filled();
    judge_->touchDown(p);
    afterInput(stroke, filled);
    return true;
}

void Menulis::onTouchMoved(engine::Touch& touch) {
    // The check of written_ matters here too: the finger is often still moving when the last
    // stroke completes.
    if (leaving_ || written_ || !judge_) return;
    const size_t stroke = judge_->currentStroke();
    const float filled = judge_->filled();
    judge_->touchMove(toBox(touch.getLocation()));
    afterInput(stroke, filled);
}

void Menulis::onTouchEnded(engine::Touch& /*touch*/) {
    if (!judge_) return;
    // Reported even after the letter is finished, so the judge doesn't keep a finger down.
    judge_->touchUp();
    // The cue stays put during a stroke, so on lifting it is moved to the end of the ink, where
    // the writing goes on.
    if (!written_) showCue();
}

void Menulis::onTouchCancelled(engine::Touch& touch) {
    onTouchEnded(touch);
}

void Menulis::NextLetter() {
    if (leaving_) return;
    tapFeedback();
    learn::pressAgain(*next_);
    // The index functions count from 0 and letters from 1, hence the shift both ways: letter 28
    // becomes index 27, wraps to 0 and gives letter 1.
    showLetter(learn::nextIndex(letter_ - 1) + 1);
}

void Menulis::PrevLetter() {
    if (leaving_) return;
    tapFeedback();
    showLetter(learn::prevIndex(letter_ - 1) + 1);
}

void Menulis::ChooseLetter(int letter) {
    if (leaving_) return;
    tapFeedback();
    showLetter(letter);
}

// Both routes set leaving_ only when the return is accepted, which blocks writing and letter
// changes during the 0.3 s before the scene is replaced.
void Menulis::GoBack() {
    if (back_ == nullptr) {
        // Read before the call, because leaveForBelajar doesn't tell its caller whether it went
        // ahead. The || below keeps a later refused tap from clearing leaving_.
        const bool accepted = _Helper::ISSEKALI;
        learn::leaveForBelajar(*backItem_, *this);
        leaving_ = leaving_ || accepted;
        return;
    }
    // The callback captures this copy rather than the screen, so it doesn't depend on the screen's
    // members when it runs.
    SceneMaker back = back_;
    if (leaveByBack(*this, backItem_, 0.3f, [back] {
            engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, back()));
        }))
        leaving_ = true;
}

void Menulis::onKeyReleased(engine::KeyCode code) {
    onBackKey(code, [this] { GoBack(); });
}
