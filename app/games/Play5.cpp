/*
 * Runs a timed drag-and-drop letter game on one layer. After the spoken introduction, a timer
 * drops letter bubbles that sink by their own move actions, and touches pull one out of its fall
 * and carry it to the aquarium. A drop there is judged by comparing the bubble's name with the one
 * built from targetLetter_, which changes the score and, now and then, the letter asked for.
 * bubbles_ is the shared list behind all this: a bubble missing from it counts as finished. The
 * clock and the back button compete to end the scene, and leaving_ lets just one of them do it.
 */
#include "games/Play5.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/transition.h"
#include "games/GameScenes.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// AddBubble divides the path by this to get the fall time, so taller screens mean longer falls at
// the same speed: 768 points plus a 100-point bubble take 868 / 200 = 4.34 s.
constexpr float kSinkSpeed = 200.f;  // points per second
constexpr int kRightPerTarget = 5;
// The letter pictures are cut to their ink: at their own size they are lost in a
// bubble a finger can hold; the widest (ba) still keeps inside its rim.
constexpr float kLetterScale = 1.45f;

// The caller supplies the size, which cuts the frame from the texture's corner; it is not read
// from the picture.
std::shared_ptr<SpriteFrame> frameOf(const std::string& path, Size size) {
    auto frame = std::make_shared<SpriteFrame>();
    frame->texture = Engine::get().textures().addImage(path);
    frame->rect = Rect(0, 0, size.width, size.height);
    frame->name = path;
    return frame;
}
// A number may appear more than once: {1, 2, 3, 2} gives four frames, so a loop runs back through
// the middle picture instead of jumping from 3 to 1.
std::vector<std::shared_ptr<SpriteFrame>> framesOf(const std::string& stem, std::initializer_list<int> numbers,
                                                   Size size) {
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    for (int n : numbers) frames.push_back(frameOf("gameplay/" + stem + _Helper::ToString(n) + ".png", size));
    return frames;
}

// The score and the clock at the top, both from one look but for the icon's scale and the font size.
CountBoxLook boxLook(float iconScale, float fontSize) {
    return {60.f, iconScale, "fonts/po.ttf", fontSize, {180.f, 53.f}};
}

}  // namespace

std::shared_ptr<Scene> Play5::createScene() {
    return makeSceneWith<Play5>();
}

// Both limits are inclusive: 79 gives one star, 80 and 199 give two, 200 gives three. Even a score
// of 0 earns one.
int Play5::starsForScore(int score) {
    if (score >= 200) return 3;
    if (score >= 80) return 2;
    return 1;
}

// The name is also the bubble's data: BubbleClick compares it with the target's name and cuts the
// number back out of it, so the number must stay last.
std::string Play5::bubbleName(int letter) {
    return "hijaiyah_" + _Helper::ToString(letter);
}

bool Play5::init() {
    if (!Layer::init()) return false;
    openGame(*this);
    audio()->preloadSfx(*this, {"sound/tutorial5.mp3", "sound/pertanyaan5.mp3", "sound/gelembung_pecah.mp3",
                                "sound/tungg.mp3"});
    preloadAnswerSounds(*this);
    preloadRangeSounds(*this);
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width, H = vs.height;
    // Offset that centres a 1280 x 768 layout on the screen: a width of 1366 gives x = 43. It goes
    // negative on a smaller screen.
    origin_ = {(W - 1280.f) / 2, (H - 768.f) / 2};

    auto scoreBox = makeCountBox(boxLook(0.5f, 60.f), "gameplay/a_true.png", "0", scoreLabel_);
    slideIn(*scoreBox, aboveScreen(*scoreBox, W / 2 - 310), topBoxHome(*scoreBox, W / 2 - 310));
    addChild(scoreBox, 1);
    scoreBox_ = scoreBox.get();

    // The clock's own picture beside the time (the star would read as points).
    auto timeBox = makeCountBox(boxLook(1.f, 48.f), "gameplay/b_time.png", "01:00", timeLabel_);
    slideIn(*timeBox, aboveScreen(*timeBox, W / 2 + 310), topBoxHome(*timeBox, W / 2 + 310));
    addChild(timeBox, 1);
    timeBox_ = timeBox.get();

    auto back = makeCornerButton("stage/b_back.png", Corner::TopLeft, [this] { backClickCallBack(); });
    back->setName("b_back");
    addChild(back, 1);
    backButton_ = back.get();

    auto sound = makeCornerButton("gameplay/b_sound.png", Corner::TopRight, [this] { soundCallBack(); });
    sound->setName("b_sound");
    addChild(sound, 1);
    soundButton_ = sound.get();

    auto aquarium = Sprite::create("gameplay/aquarium.png");
    slideIn(*aquarium, {W / 2 - 380, -aquarium->getContentSize().height}, origin_ + Vec2{260, 330});
    aquarium->setName("aquarium");
    addChild(aquarium);
    aquarium_ = aquarium.get();

    auto fish = Sprite::create("gameplay/ikan1.png");
    fish->setPosition(162, 290);
    // As a child of the aquarium the fish slides in and out with it, and its position is counted
    // from the aquarium's corner.
    aquarium->addChild(fish);
    fish_ = fish.get();
    fish_->runAction(
        RepeatForever::create(Animate::create(framesOf("ikan", {1, 2, 3, 2}, {192, 164}), 0.3f)));

    rangeLow_ = _Helper::random_min;
    rangeHigh_ = _Helper::random_max;
    // May be null, and then letters come from the range copied above; nextTarget, AddBubble and
    // BubbleClick each test for it.
    latihan_ = latihanFor(letterItems());
    audio()->playSfx("sound/tutorial5.mp3", 1.0f, false);
    // Bubbles and the first target start together after the introduction; until then targetLetter_
    // stays 0. The clock does not wait for this, as scheduleUpdate below starts it at once.
    runAction(Sequence::create(DelayTime::create(5.5f), CallFunc::create([this] {
                                   schedule([this](float dt) { AddBubble(dt); }, 0.8f, "bubbles");
                                   targetLetter_ = nextTarget();
                                   playCurrentQuestion();
                               })));

    incrementCounter(keys::bermain(5));
    usage::countPlay("Play5");

    setTouchEnabled(true);
    setSwallowsTouches(true);
    scheduleUpdate();
    return true;
}

void Play5::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) backClickCallBack();
}

int Play5::nextTarget() {
    return latihan_ ? itemLetter(latihanNext(*latihan_)) : randomIn(rangeLow_, rangeHigh_);
}

void Play5::AddBubble(float) {
    // Both ends are included, so 14 of the 28 values (0 to 13) keep the target letter: at least
    // half the bubbles are right on average.
    const int d = randomIn(0, 27);
    int letter = targetLetter_;
    if (d > 13 && latihan_) {
        // Among the others, what the child takes the letter for.
        const auto others = latihanOthers(*latihan_, Learner::letterItem(targetLetter_), 3, letterItems());
        letter = others.empty() ? targetLetter_ : itemLetter(others[static_cast<size_t>(randomIn(0, static_cast<int>(others.size()) - 1))]);
    } else if (d > 13) {
        // This draw can hit the target as well. With ten letters in the range, about 0.5 + 0.5 /
        // 10 = 55% of the bubbles carry it.
        letter = randomIn(rangeLow_, rangeHigh_);
    }
    // Keeps the fall to the right of the aquarium's place at 260. On a 1280-wide screen x runs
    // from 600 to 1164.
    const float x = static_cast<float>(
        randomIn(static_cast<int>(origin_.x + 600), static_cast<int>(origin_.x + 1165) - 1));
    const float H = Director::getInstance()->getVisibleSize().height;

    auto bubble = Sprite::create("gameplay/gelembung.png");
    const Size s = bubble->getContentSize();
    // Starts just above the top edge and ends just below the bottom one, a path of H + s.height,
    // the same length the duration below is worked out from.
    bubble->setPosition(x, H + s.height / 2);
    auto picture = Sprite::create(tables::letterPicture(letter));
    picture->setPosition(s.width / 2, s.height / 2);
    picture->setScale(kLetterScale);
    bubble->addChild(picture);
    bubble->setName(bubbleName(letter));
    bubble->setTag(static_cast<int>(bubbles_.size()));
    addChild(bubble);
    // Taken before the move into the list empties `bubble`. The callback uses it just as a key for
    // the search in takeBubble.
    Sprite* raw = bubble.get();
    bubble->runAction(Sequence::create(MoveTo::create((H + s.height) / kSinkSpeed, {x, -s.height / 2}),
                                       CallFunc::create([this, raw] { BubblePass(raw); })));
    bubbles_.push_back(std::move(bubble));
}

// The one place where bubbles_ shrinks. Sinking out, a drop outside and a judged drop all end
// here, and whichever comes first wins; a later call finds nothing and changes nothing.
bool Play5::takeBubble(Sprite* bubble) {
    auto it = std::find_if(bubbles_.begin(), bubbles_.end(), [bubble](const auto& b) { return b.get() == bubble; });
    if (it == bubbles_.end()) return false;
    const auto keep = *it;  // alive until it has left the scene
    bubbles_.erase(it);
    keep->removeFromParent();
    return true;
}

// A bubble that sinks out costs no points, even if it carried the right letter.
void Play5::BubblePass(Sprite* bubble) {
    takeBubble(bubble);
}

// Claims the touch even when it hits nothing. The list is searched from the oldest bubble, so
// where two overlap the earlier one is taken, and a second finger cannot grab another while one is
// held.
bool Play5::onTouchBegan(Touch& touch) {
    if (dragging_ || leaving_) return true;
    // The boxes lie over the bubbles sinking behind them: a touch on a box is the box's.
    for (const Node* box : {static_cast<const Node*>(scoreBox_), static_cast<const Node*>(timeBox_)})
        if (box->getBoundingBox().containsPoint(touch.getLocation())) return true;
    for (const auto& bubble : bubbles_) {
        if (!bubble->getBoundingBox().containsPoint(touch.getLocation())) continue;
        dragged_ = bubble;
        // Ends the sinking together with the callback at its end, so BubblePass cannot take the
        // bubble away from under the finger.
        dragged_->stopAllActions();
        dragging_ = true;
        break;
    }
    return true;
}

void Play5::onTouchMoved(Touch& touch) {
    if (dragging_) dragged_->setPosition(touch.getLocation());
}

// A touch broken off by the system counts as a drop where the bubble is, so it never stays stuck
// in the held state.
void Play5::onTouchCancelled(Touch& touch) {
    onTouchEnded(touch);
}

void Play5::onTouchEnded(Touch&) {
    if (!dragging_) return;
    // The local copy keeps the bubble alive while the drag state is cleared ahead of the judging.
    const auto bubble = dragged_;
    dragging_ = false;
    dragged_.reset();
    if (leaving_) return;  // a leaving game judges nothing; the bubble shrinks with the rest
    // Overlapping boxes are enough; the bubble need not be wholly inside. Let go anywhere else,
    // even after a mere tap, it bursts without touching the score.
    if (bubble->getBoundingBox().intersects(aquarium_->getBoundingBox())) {
        BubbleClick(bubble.get());
    } else if (takeBubble(bubble.get())) {
        audio()->playSfx("sound/gelembung_pecah.mp3", 1.0f, false);
    }
}

void Play5::BubbleClick(Sprite* bubble) {
    if (leaving_) return;
    // A bubble no longer in the list has been judged or has left: it is not looked at again.
    const auto it = std::find_if(bubbles_.begin(), bubbles_.end(), [bubble](const auto& b) { return b.get() == bubble; });
    if (it == bubbles_.end()) return;
    const std::string name = bubble->getName();
    const Vec2 where = bubble->getPosition();
    // The child chose among the letters in the water at that moment.
    std::set<std::string> shown;
    // Counts different letters, not bubbles: names for 3, 3, 7 and 9 make three choices. It has to
    // run before takeBubble so that the chosen bubble is included.
    for (const auto& b : bubbles_) shown.insert(b->getName());
    // "hijaiyah_0" has 10 characters, so 9 are cut off and "hijaiyah_12" leaves "12". This relies
    // on 0 being written with one digit.
    const std::string chosen = name.substr(bubbleName(0).size() - 1);
    Learner::answer("Play5", Learner::letterItem(targetLetter_), chosen, name == bubbleName(targetLetter_),
                    std::max(2, static_cast<int>(shown.size())));
    // Must come before nextTarget below, which asks the same object for another letter.
    if (latihan_) latihan_->answered(name == bubbleName(targetLetter_));
    Learner::asked();
    takeBubble(bubble);
    audio()->playSfx("sound/gelembung_pecah.mp3", 1.0f, false);

    if (name == bubbleName(targetLetter_)) {
        // The score counts at once while the label waits for the flying points, so a clock that
        // runs out in between still passes on the full score.
        score_ += 10;
        flyPoints(*this, "+10", where, scoreBox_->getPosition(), [this] {
            showScore();
            audio()->playSfx("sound/ceting.mp3", 1.0f, false);
            addSparkle(scoreBox_, scoreLabel_->getPosition());
        });
        // Counts right bubbles in total; a wrong one does not reset it. Bubbles already sinking
        // keep their letters and are judged against the new target.
        if (++rightCount_ == kRightPerTarget) {
            rightCount_ = 0;
            targetLetter_ = nextTarget();
            playCurrentQuestion();
        }
        return;
    }

    // Keeps the score from going below zero: 5 becomes 0, and 0 stays 0.
    if (score_ - 5 >= 0) {
        score_ -= 5;
        showScore();
    }
    audio()->playSfx("sound/tungg.mp3", 1.0f, false);
    // Clears the swimming loop, or an earlier wrong-answer face along with its pending swim, so
    // two animations never run together. The face lasts 5 x 0.2 = 1 s.
    fish_->stopAllActions();
    const Size face = fish_->getContentSize();
    fish_->runAction(Sequence::create(
        Animate::create(framesOf("ikanSalah", {1, 2, 1, 2, 1}, face), 0.2f), CallFunc::create([this] { swim(); })));
}

void Play5::swim() {
    fish_->runAction(
        RepeatForever::create(Animate::create(framesOf("ikan", {1, 2, 3, 2, 3}, {192, 164}), 0.2f)));
}

void Play5::showScore() {
    scoreLabel_->setString(_Helper::ToString(score_));
}

// The letter follows the question by 3.5 s and is copied now, so a target changed in the meantime
// does not alter what is spoken. Running on the layer, it is dropped by the stopAllActions in
// backClickCallBack.
void Play5::playCurrentQuestion() {
    Learner::asked();
    audio()->playSfx("sound/pertanyaan5.mp3", 1.0f, false);
    const int letter = targetLetter_;
    runAction(Sequence::create(DelayTime::create(3.5f), CallFunc::create([letter] {
                                   audio()->playSfx(tables::letterSound(letter), 1.0f, false);
                               })));
}

void Play5::soundCallBack() {
    // Before the first letter is named there is nothing to repeat.
    if (targetLetter_ > 0) audio()->playSfx(tables::letterSound(targetLetter_), 1.0f, false);
}

void Play5::update(float dt) {
    if (timeLeft_ - dt > 0.f) {
        timeLeft_ -= dt;
        timeLabel_->setString(clockText(timeLeft_));
    }
    // The game ends once less than a whole second is left: 1.01 s less a 0.02 s step is 0.99,
    // which rounds down to 0.
    if (std::floor(timeLeft_) > 0.f) return;
    unscheduleUpdate();
    if (leaving_) return;  // the way back is already under way
    leaving_ = true;
    usage::recordScore("Play5", score_);
    Director::getInstance()->replaceScene(
        TransitionFade::create(1.0f, Result::createScene(score_, starsForScore(score_))));
}

void Play5::backClickCallBack() {
    // The button has no gate of the shared kind; the scene still leaves only once.
    if (leaving_) return;
    leaving_ = true;
    stopAllActions();  // no letter named on the way out
    audio()->playSfx("sound/touch.mp3", 1.0f, false);
    const float W = Director::getInstance()->getVisibleSize().width;
    // Each piece drops its entry slide first; otherwise that and the exit would both set the
    // position if the player leaves early.
    scoreBox_->stopAllActions();
    scoreBox_->runAction(slideOut(0.5f, aboveScreen(*scoreBox_, W / 2 - 310)));
    timeBox_->stopAllActions();
    timeBox_->runAction(slideOut(0.5f, aboveScreen(*timeBox_, W / 2 + 310)));
    soundButton_->stopAllActions();
    soundButton_->runAction(slideOut(0.5f, beyondCorner(*soundButton_, Corner::TopRight)));
    backButton_->stopAllActions();
    // The scene change hangs on this button's slide, which takes the same 0.5 s as the other
    // exits, so they have time to finish.
    backButton_->runAction(Sequence::create(slideOut(0.5f, beyondCorner(*backButton_, Corner::TopLeft)),
                                            CallFunc::create([this] { backCallBack(); })));
    backButton_->setEnabled(false);

    aquarium_->stopAllActions();
    aquarium_->runAction(EaseBackIn::create(
        MoveTo::create(0.5f, {aquarium_->getPositionX(), -aquarium_->getContentSize().height})));
    for (const auto& bubble : bubbles_) bubble->runAction(ScaleTo::create(0.5f, 0.f));
}

void Play5::backCallBack() {
    restartTheme(0.3f);
    audio()->stopAllSfx();
    Director::getInstance()->replaceScene(StagePlayScene::createScene());
}
