/*
 * Plays a listening quiz: a letter is spoken and the child taps the one of three tiles that shows
 * it. drawQuestion picks the letters, slideTilesIn brings the tiles in from the left and opens
 * them, jawabCallback judges the tap and sends them off to the right, and jawabanCallBack counts
 * the answer, relabels the tiles and starts either the next round or the result screen. A tile's
 * letter is held in tileLetters_, in the tile's name and in its picture, and the three must agree.
 * Timed actions drive the rounds and their delays fit together, so a change to one means checking
 * the others.
 */
#include "games/Play1.h"

#include <string>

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
#include "shell/SceneLeave.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// Marks the sound button's squeeze, so that soundCallBack can stop it without touching the
// button's other actions.
constexpr int kPressTag = 1;

// The name carries the tile's letter: 12 gives "jawab_12". jawabCallback cuts the prefix off
// again, so the two must change together.
std::string tileName(int letter) {
    return "jawab_" + _Helper::ToString(letter);
}

// The right and wrong counts at the top.
const CountBoxLook kBoxLook = {60.f, 0.45f, "fonts/po.ttf", 60.f, {177.f, 53.f}};

}  // namespace

std::shared_ptr<Scene> Play1::createScene() {
    return makeSceneWith<Play1>();
}

// The score is ten per right answer, so the limits mean 15 right answers for three stars, 7 for
// two and 1 for one.
int Play1::starsForScore(int score) {
    if (score > 149) return 3;
    if (score > 69) return 2;
    if (score > 9) return 1;
    return 0;
}

bool Play1::init() {
    if (!Layer::init()) return false;
    openGame(*this);
    audio()->preloadSfx(*this, "sound/pertanyaan1.mp3");
    preloadAnswerSounds(*this);
    preloadRangeSounds(*this);
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width, H = vs.height;

    // The boxes come down slanting in a little from the middle.
    auto right = makeCountBox(kBoxLook, "gameplay/a_true.png", "0", rightLabel_);
    slideIn(*right, aboveScreen(*right, W / 2 - 250), topBoxHome(*right, W / 2 - 310));
    addChild(right);
    rightBox_ = right.get();

    auto wrong = makeCountBox(kBoxLook, "gameplay/a_false.png", "0", wrongLabel_);
    slideIn(*wrong, aboveScreen(*wrong, W / 2 + 250), topBoxHome(*wrong, W / 2 + 310));
    addChild(wrong);
    wrongBox_ = wrong.get();

    auto back = makeCornerButton("stage/b_back.png", Corner::TopLeft, [this] { backClickCallBack(); });
    addChild(back);
    backButton_ = back.get();
    armTapGate();

    auto sound = makeCornerButton("gameplay/b_sound.png", Corner::TopRight, [this] { soundCallBack(); });
    addChild(sound);
    soundButton_ = sound.get();

    // drawQuestion draws from these copies, so they must be set before its first call. Outside
    // practice the range has to hold at least three letters, or the search for three different
    // tiles would never end.
    rangeLow_ = _Helper::random_min;
    rangeHigh_ = _Helper::random_max;
    latihan_ = latihanFor(letterItems());
    // Comes before the tiles are built, as their names and pictures are taken from tileLetters_.
    drawQuestion(true);

    // On a screen 1280 wide the homes are at x = 280, 640 and 1000, so the tiles start at -1000,
    // -640 and -280.
    for (int i = 0; i < 3; ++i) {
        auto tile = Button::create("gameplay/ketupat.png", "gameplay/ketupat.png", "gameplay/ketupat.png");
        tile->setName(tileName(tileLetters_[i]));
        // Anchored at the middle of the lower edge, so a tile's position is that of its foot.
        tile->setAnchorPoint({0.5f, 0.f});
        tile->setScale(0.8f);
        tile->addClickEventListener([this](Node* sender) { jawabCallback(sender); });
        // Each starts one screen to the left of its home and slides in.
        tile->setPosition(W / 2 - 360 + 360 * static_cast<float>(i) - W, H / 2 - 266);
        auto letter = Sprite::create(tables::letterPicture(tileLetters_[i]));
        const Size ts = tile->getContentSize();
        letter->setPosition(ts.width / 2, ts.height / 2 + 25);
        letter->setScale(1.5f);
        tile->addChild(letter);
        addChild(tile);
        tiles_[i] = tile.get();
        letters_[i] = letter.get();
    }

    rightPicture_ = addAnswerPicture(*this, "gameplay/benar1.png");
    wrongPicture_ = addAnswerPicture(*this, "gameplay/salah.png");

    // The tiles stay closed until slideTilesIn opens them at the end of the slide.
    setTilesEnabled(false);
    audio()->playSfx("sound/pertanyaan1.mp3", 1.0f, false);
    slideTilesIn();

    // With the game menu's own count, a visit from the menu counts twice and a replay once.
    incrementCounter(keys::bermain(1));
    usage::countPlay("Play1");
    return true;
}

void Play1::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backClickCallBack(); });
}

// `first` matters only for a level: it lifts the rule against repeating the last letter, as there
// is none yet. A practice plan ignores it.
void Play1::drawQuestion(bool first) {
    if (latihan_) {
        // The plan never draws the same letter twice running; beside it, what the child takes it for.
        const std::string item = latihanNext(*latihan_);
        correctLetter_ = itemLetter(item);
        const auto others = latihanOthers(*latihan_, item, 2, letterItems());
        const int rightTile = randomIn(0, 2);
        // `o` moves on only at a wrong tile: with rightTile 1 and others 5 and 9, the tiles become
        // 5, the right letter, 9.
        for (int i = 0, o = 0; i < 3; ++i)
            tileLetters_[i] = i == rightTile ? correctLetter_ : itemLetter(others[static_cast<size_t>(o++)]);
        return;
    }
    const int previous = correctLetter_;
    do {
        correctLetter_ = randomIn(rangeLow_, rangeHigh_);
    } while (!first && correctLetter_ == previous);

    const int rightTile = randomIn(0, 2);
    for (int i = 0; i < 3; ++i) {
        if (i == rightTile) {
            tileLetters_[i] = correctLetter_;
            continue;
        }
        bool taken = true;
        // Draws again until the letter differs from the right one and from the tiles before it.
        // The right letter is compared directly because its tile may come later in the row and not
        // be filled in yet.
        while (taken) {
            tileLetters_[i] = randomIn(rangeLow_, rangeHigh_);
            taken = tileLetters_[i] == correctLetter_;
            for (int j = 0; j < i; ++j) taken = taken || tileLetters_[i] == tileLetters_[j];
        }
    }
}

void Play1::setTilesEnabled(bool enabled) {
    for (auto* tile : tiles_) tile->setEnabled(enabled);
}

// Moves each tile by one screen width, so it ends at home only if it stands exactly one width to
// the left of it. The letter is spoken 2.5 s after the call: 1.5 s of waiting and 1 s of sliding.
void Play1::slideTilesIn() {
    const float W = Director::getInstance()->getVisibleSize().width;
    for (int i = 0; i < 3; ++i) {
        auto slide = EaseBackOut::create(MoveBy::create(1.0f, {W, 0.f}));
        // The three slides take equally long, so one tile carries the follow-up for all; on each
        // tile it would speak the letter three times.
        if (i == 0) {
            tiles_[i]->runAction(Sequence::create(DelayTime::create(1.5f), slide, CallFunc::create([this] {
                                                      playCurrentQuestion();
                                                      setTilesEnabled(true);
                                                      Learner::asked();
                                                  })));
        } else {
            tiles_[i]->runAction(Sequence::create(DelayTime::create(1.5f), slide));
        }
    }
}

void Play1::playCurrentQuestion() {
    if (questionsLeft_ > 0) audio()->playSfx(tables::letterSound(correctLetter_), 1.0f, false);
}

void Play1::soundCallBack() {
    // Silences whatever is playing, the question voice included, so that the letter is heard
    // alone.
    audio()->stopAllSfx();
    audio()->playSfx(tables::letterSound(correctLetter_), 1.0f, false);
    // Only the previous squeeze is cut: stopping the slide-in would strand the button half-way.
    soundButton_->stopActionByTag(kPressTag);
    auto press = squeeze();
    press->setTag(kPressTag);
    soundButton_->runAction(press);
}

void Play1::jawabCallback(Node* sender) {
    setTilesEnabled(false);
    if (sender->getNumberOfRunningActions() > 0) return;  // still moving: the tap is lost

    const float W = Director::getInstance()->getVisibleSize().width;
    Node* letter = sender->getChildren().empty() ? nullptr : sender->getChildren().front().get();
    // What is left of "jawab_12" is "12", the same form as a letter item, so it can go to the
    // learner's record as it is.
    const std::string chosen = sender->getName().substr(std::string("jawab_").size());
    Learner::answer("Play1", Learner::letterItem(correctLetter_), chosen, chosen == _Helper::ToString(correctLetter_),
                    static_cast<int>(tiles_.size()));
    if (latihan_) latihan_->answered(chosen == _Helper::ToString(correctLetter_));
    if (sender->getName() == tileName(correctLetter_)) {
        lastAnswerRight_ = true;
        if (letter)
            letter->runAction(Sequence::create(ScaleTo::create(0.25f, 1.8f), ScaleTo::create(0.25f, 1.5f)));

        // The tile is anchored at its foot, so half its height up is its middle, and the "+1" sets
        // out from there.
        const Vec2 tileTop{sender->getPositionX(),
                           sender->getPositionY() + sender->getBoundingBox().size.height / 2};
        flyPoints(*this, "+1", tileTop, rightBox_->getPosition(), [this] {
            audio()->playSfx("sound/ceting.mp3", 1.0f, false);
            // The label's position is relative to the box, while the sparkle is added to the
            // layer, so it is converted first.
            addSparkle(this, rightBox_->convertToWorldSpace(rightLabel_->getPosition()));
            praise(*rightPicture_);
            runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { jawabanCallBack(); })));
        });
    } else {
        audio()->playSfx("sound/salah.mp3", 1.0f, false);
        lastAnswerRight_ = false;
        if (letter)
            letter->runAction(
                Sequence::create(RotateBy::create(0.25f, 30.f), RotateBy::create(0.25f, -30.f)));
        wrongPicture_->runAction(
            Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(1.0f, 1.0f))));
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { jawabanCallBack(); })));
    }

    // All three tiles leave, right or wrong: they wait 1 s, then move one screen width to the
    // right, and are gone 2 s after the tap.
    for (auto* tile : tiles_) {
        tile->runAction(
            Sequence::create(DelayTime::create(1.0f), EaseBackIn::create(MoveBy::create(1.0f, {W, 0.f}))));
    }
}

void Play1::jawabanCallBack() {
    // After the back action the scene is on its way out: no new question, no result.
    if (leaving_) return;
    const float W = Director::getInstance()->getVisibleSize().width;

    // Replaces correctLetter_, so the count below goes by lastAnswerRight_, which was noted at the
    // tap.
    drawQuestion(false);
    if (lastAnswerRight_) {
        ++rightCount_;
    } else {
        ++wrongCount_;
    }
    rightLabel_->setString(_Helper::ToString(rightCount_));
    wrongLabel_->setString(_Helper::ToString(wrongCount_));

    // On a screen 1280 wide, the tile with home 280 is on its way to 1560; shifted by -2560 it
    // ends at -1000, where slideTilesIn needs it. That slide starts 2.5 s after the tap at the
    // earliest (1 s for a wrong answer plus its own 1.5 s wait), when the exit is already over.
    for (int i = 0; i < 3; ++i) {
        letters_[i]->setTexture(tables::letterPicture(tileLetters_[i]));
        tiles_[i]->setName(tileName(tileLetters_[i]));
        // Relative: a tile still leaving goes on by what is left of its move.
        tiles_[i]->setPosition(tiles_[i]->getPosition() - Vec2{2 * W, 0.f});
    }
    // Both are shrunk without asking which was shown; the other one is at 0 already and does not
    // change.
    rightPicture_->runAction(EaseBackIn::create(ScaleTo::create(1.3f, 0.f)));
    wrongPicture_->runAction(EaseBackIn::create(ScaleTo::create(1.3f, 0.f)));

    // questionsLeft_ still includes the question just answered, so 2 means one more to come and 1
    // means the game is over.
    if (questionsLeft_ >= 2) {
        audio()->playSfx("sound/pertanyaan1.mp3", 1.0f, false);
        slideTilesIn();
        --questionsLeft_;
        return;
    }

    setTilesEnabled(false);
    // The counter becomes the score: 12 right answers make 120 and two stars. The label was
    // written before this, so it still shows 12.
    rightCount_ *= 10;  // the score
    usage::recordScore("Play1", rightCount_);
    Director::getInstance()->replaceScene(
        TransitionFade::create(1.0f, Result::createScene(rightCount_, starsForScore(rightCount_))));
}

void Play1::backClickCallBack() {
    // When the tiles are out of sight.
    if (!leaveByBack(*this, backButton_, 1.0f, [this] { backCallBack(); })) return;
    // Set for the timers already running: a jawabanCallBack from an earlier tap can still fire
    // during the slide-out and must do nothing.
    leaving_ = true;
    restartTheme(0.3f);

    const float W = Director::getInstance()->getVisibleSize().width;
    rightBox_->runAction(slideOut(1.0f, aboveScreen(*rightBox_, W / 2 - 310)));
    wrongBox_->runAction(slideOut(1.0f, aboveScreen(*wrongBox_, W / 2 + 310)));
    backButton_->runAction(slideOut(1.0f, beyondCorner(*backButton_, Corner::TopLeft)));
    soundButton_->runAction(slideOut(1.0f, beyondCorner(*soundButton_, Corner::TopRight)));

    // A relative move, so the tiles set out from wherever they stand; it takes the same 1 s that
    // is given to leaveByBack above.
    for (int i = 0; i < 3; ++i) tiles_[i]->runAction(EaseBackIn::create(MoveBy::create(1.0f, {W, 0.f})));
}

// The last step of leaving, handed to leaveByBack by backClickCallBack; no score is recorded on
// this way out.
void Play1::backCallBack() {
    Director::getInstance()->replaceScene(StagePlayScene::createScene());
}
