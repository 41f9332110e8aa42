/*
 * Runs a quiz on two tracks that do not wait for each other. The question track starts in init,
 * which draws a question, builds the screen around it and opens the answers after a spoken
 * introduction; a tap goes to cekJawabanCallBack, which closes the answers and judges the tap, and
 * after a pause jawabanCallBack shows the next question. The clock track is update, which calls
 * endGame when time is up. The tracks meet in score_. The plain node pointers refer to nodes kept
 * alive by the layer's tree, and table_ is a reference, so the table must outlive the layer.
 */
#include "games/MarkQuiz.h"

#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "games/GameScenes.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "shell/AdmobHelper.h"
#include "shell/Feedback.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/StoredKeys.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

constexpr const char* kClockFont = "fonts/Doctor Soos Bold 2.1.ttf";
// Both games label their answers with the harakat names.
constexpr std::array<const char*, 3> kAnswerTitles = {"Fathah", "Kasrah", "Dummah"};
// The time left for the question voice before the syllable is spoken, in the introduction and at
// each later question. It is a fixed wait, not measured from the sound, so a longer recording
// needs a larger value.
constexpr float kQuestionVoiceSeconds = 2.5f;

const CountBoxLook kBoxLook = {50.f, 1.f, kClockFont, 50.f, {170.f, 50.f}};


}  // namespace

// The thresholds are tested from the top down and the first match wins. Nine right answers
// followed by three wrong ones make 90 - 6 = 84 and three stars; five right followed by six wrong
// make 50 - 12 = 38 and one star.
int MarkQuiz::starsForScore(int score) {
    // About 14 questions fit in a game at a child's pace; three stars for 8 right
    // answers beyond the penalties, which "most right" gives.
    if (score >= 80) return 3;
    if (score >= 40) return 2;
    if (score >= 10) return 1;
    return 0;
}

std::string MarkQuiz::clockText(float timeLeft) {
    // The leading :: is needed: inside the class the bare name finds this member, which would call
    // itself without end.
    return ::clockText(timeLeft);
}

bool MarkQuiz::init() {
    if (!Layer::init()) return false;
    openGame(*this);
    AdmobHelper::setScreenName(table_.screenName);
    audio()->preloadSfx(*this, {table_.tutorialVoice, table_.questionVoice});
    preloadAnswerSounds(*this);
    preloadRangeSounds(*this, {table_.markNames[0], table_.markNames[1], table_.markNames[2]});
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width, H = vs.height;
    // The positions below are laid out for a 1280 x 768 area, and these offsets centre it on the
    // real screen. At 1600 x 768 ox_ is 160, so the letter panel at 387 lands on 547; on a smaller
    // screen the offsets are negative.
    ox_ = (W - 1280.f) * 0.5f;
    oy_ = (H - 768.f) * 0.5f;

    // The clock first shows the whole seconds; from the first frame on it reads MM:SS.
    auto timeBox = makeCountBox(kBoxLook, "gameplay/b_time.png", _Helper::ToString(static_cast<int>(timeLeft_)),
                                timeLabel_);
    timeBox->setPosition(topBoxHome(*timeBox, W / 2 - 220));
    addChild(timeBox);
    timeBox_ = timeBox.get();
    auto scoreBox = makeCountBox(kBoxLook, "gameplay/b_answer.png", "0", scoreLabel_);
    scoreBox->setPosition(topBoxHome(*scoreBox, W / 2 + 220));
    addChild(scoreBox);
    scoreBox_ = scoreBox.get();

    // Must come before the panels are built: the question text, the letter picture and the visible
    // bubble are taken from what is drawn here.
    acakSoal();
    log("soal: %i jawaban 0: %i jawaban 1: %i jawaban 2: %i", letter_, 0, 0, 0);

    auto question = Button::create("gameplay/panelSoal.png", "gameplay/panelSoal.png");
    question->setPosition(W / 2, oy_ + 605);
    question->addClickEventListener([this](Node*) { playSoundPanel(); });
    auto questionText = Label::createWithTTF(table_.questionPrefix + syllableText_, kClockFont, 55);
    questionText->setTextColor(Color4B::BLACK);
    questionText->setPosition(question->getContentSize().width / 2, question->getContentSize().height / 2);
    question->addChild(questionText);
    addChild(question);
    questionPanel_ = question.get();
    questionLabel_ = questionText.get();

    auto panel = Button::create("gameplay/panel1.png", "gameplay/panel1.png", "gameplay/panel1.png");
    panel->setPosition(ox_ + 387, oy_ + 318);
    auto letter = Sprite::create(tables::letterPicture(letter_));
    letter->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
    letter->setScale(1.65f);
    panel->addChild(letter);
    addChild(panel);
    letterPanel_ = panel.get();
    letterSprite_ = letter.get();

    // All three bubbles are made once and hidden; a new question only switches which one is
    // visible.
    for (int k = 0; k < 3; ++k) {
        auto bubble = Sprite::create("gameplay/panelHarakat.png");
        auto mark = Sprite::create(std::string("gameplay/harakat/") + (*table_.bubblePictures)[k] + ".png");
        mark->setPosition(bubble->getContentSize().width / 2, bubble->getContentSize().height / 2);
        bubble->addChild(mark);
        const float bh = bubble->getContentSize().height;
        // Kasrah-like marks sit below the letter, the others above.
        const float y = k == 1 ? panel->getPositionY() - bh - 60 : panel->getPositionY() + bh + 60;
        bubble->setPosition(panel->getPositionX(), y);
        bubble->setVisible(false);
        addChild(bubble);
        bubbles_[k] = bubble.get();
    }
    bubbles_[mark_]->setVisible(true);

    float y = 480.f;
    for (int k = 0; k < 3; ++k) {
        auto answer = Button::create("gameplay/panel2.png");
        // The tag is the answer's mark index, which cekJawabanCallBack compares with mark_.
        // Answers, bubbles and the arrays of table_ must therefore keep the same order.
        answer->setTag(k);
        answer->addClickEventListener([this](Node* sender) { cekJawabanCallBack(sender); });
        answer->setPosition(ox_ + 909, oy_ + y);
        const float h = answer->getContentSize().height;
        auto line = Sprite::create("belajar/harakat/line.png");
        // The middle answer (k = 1) has its line high and the mark under it, at h - 52 and h - 86;
        // the other two have the line low and the mark over it, at h - 96 and h - 52.
        line->setPosition(95, k == 1 ? h - 52 : h - 96);
        answer->addChild(line);
        auto picture = Sprite::create("belajar/harakat/" + _Helper::ToString(k + 1) +
                                      table_.answerPictureSuffix + ".png");
        picture->setPosition(95, k == 1 ? h - 86 : h - 52);
        answer->addChild(picture);
        auto title = Label::createWithTTF(kAnswerTitles[k], "fonts/Marker Felt.ttf", 44);
        title->setTextColor(Color4B(82, 45, 44, 255));
        title->setPosition(268, h / 2);
        answer->addChild(title);
        addChild(answer);
        answers_[k] = answer.get();
        // The next answer goes down by the height plus 15, cut to a whole number: with a height of
        // 120.5, 480 becomes 344.5 and then 344.
        y = static_cast<float>(static_cast<int>(y - (h + 15)));
    }

    feedback_ = addAnswerPicture(*this, "gameplay/benar1.png");

    auto back =
        MenuItemImage::create("stage/b_back.png", "stage/b_back.png", [this](Node*) { backCallBack(); });
    back->setPosition(back->getContentSize().width / 2 + 5, H - back->getContentSize().height / 2 - 5);
    backItem_ = back.get();
    armTapGate();
    auto sound = MenuItemImage::create("gameplay/b_sound.png", "gameplay/b_sound.png",
                                       [this](Node*) { playSoundSoal(); });
    sound->setPosition(W - sound->getContentSize().width / 2 - 5, H - sound->getContentSize().height / 2 - 5);
    soundItem_ = sound.get();
    auto menu = Menu::create(back, sound);
    // At the origin, so that the item positions worked out above for the screen also hold inside
    // the menu.
    menu->setPosition(0, 0);
    addChild(menu);

    // Taken once at the start and kept for endGame, which stores it with the score.
    gameCount_ = counterPlusOne(table_.countKey);
    usage::countPlay(table_.statisticsName);
    scheduleUpdate();

    audio()->playSfx(table_.tutorialVoice, 1.0f, false);
    // Taps count only once the syllable is being spoken. The clock is already scheduled, so the
    // introduction takes firstIntroDelay + 2.5 s out of the game's 90.
    setAnswersEnabled(false);
    runAction(Sequence::create(DelayTime::create(table_.firstIntroDelay), CallFunc::create([this] {
                                   audio()->playSfx(table_.questionVoice, 1.0f, false);
                               }),
                               DelayTime::create(kQuestionVoiceSeconds), CallFunc::create([this] {
                                   audio()->playSfx(syllableSound(), 1.0f, false);
                                   setAnswersEnabled(true);
                                   Learner::asked();
                               })));
    return true;
}

void MarkQuiz::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backCallBack(); });
}

// Changes only the question's data, never the screen: the letter, its mark, and the text and mark
// name that follow from them. init then builds the nodes from it, and jawabanCallBack updates
// them.
void MarkQuiz::acakSoal() {
    const bool tanwin = std::string(table_.statisticsName) == "Play3";
    // The plan is made at the first draw and then kept for the whole game, because
    // cekJawabanCallBack reports the answers to it.
    if (!latihan_ && Practice::chosen) {
        // A letter with its three marks together, so that the marks are told apart from the start.
        std::vector<std::string> items;
        for (int l = 1; l <= tables::kLetterCount; ++l)
            for (int k = 0; k < 3; ++k)
                items.push_back(tanwin ? Learner::tanwinItem(l, k) : Learner::harakatItem(l, k));
        latihan_ = latihanFor(std::move(items));
    }
    if (latihan_) {
        const std::string item = latihanNext(*latihan_);
        letter_ = itemLetter(item);
        // itemMark gives -1 for an item without a known mark; 0 keeps the array lookups below in
        // range.
        mark_ = std::max(0, itemMark(item));
    } else {
        letter_ = randomIn(_Helper::random_min, _Helper::random_max);
        mark_ = randomIn(0, 2);
    }
    // Letters count from 1 and the table from 0: letter 12 reads entry 11.
    syllableText_ = (*table_.syllables[mark_])[letter_ - 1];
    markName_ = table_.markNames[mark_];
}

std::string MarkQuiz::syllableSound() const {
    return tables::syllableSound(markName_, letter_);
}

// Closes the three answers only; the question panel, the sound button and the back button are not
// touched.
void MarkQuiz::setAnswersEnabled(bool enabled) {
    for (auto* answer : answers_) answer->setEnabled(enabled);
}

void MarkQuiz::showScore() {
    scoreLabel_->setString(_Helper::ToString(score_));
}

void MarkQuiz::playSoundPanel() {
    // Cuts what is still being said, so that repeated taps do not talk over each other. The timed
    // steps of a question are actions, not sounds, and go on regardless.
    audio()->stopAllSfx();
    audio()->playSfx(syllableSound(), 1.0f, false);
}

void MarkQuiz::playSoundSoal() {
    playSoundPanel();
    pressAnimation(soundItem_);
}

void MarkQuiz::cekJawabanCallBack(Node* sender) {
    const int tag = sender->getTag();
    audio()->stopAllSfx();
    // They stay closed until jawabanCallBack opens them again, so a question cannot be answered
    // twice.
    setAnswersEnabled(false);
    const bool tanwin = std::string(table_.statisticsName) == "Play3";
    const auto item = [&](int mark) {
        return tanwin ? Learner::tanwinItem(letter_, mark) : Learner::harakatItem(letter_, mark);
    };
    // Both items are of the same letter, one with the mark asked and one with the mark tapped, so
    // the record shows which mark was taken for which.
    Learner::answer(table_.statisticsName, item(mark_), item(tag), tag == mark_, static_cast<int>(answers_.size()));
    if (latihan_) latihan_->answered(tag == mark_);

    if (tag == mark_) {
        lastAnswerRight_ = true;
        // The points count when the text lands, 0.5 s after the tap, and the next question is set
        // up 1 s after that.
        flyPoints(*this, "+10", letterPanel_->getPosition(), scoreBox_->getPosition(), [this] {
            score_ += 10;
            showScore();
            audio()->playSfx("sound/ceting.mp3", 1.0f, false);
            addSparkle(this, scoreBox_->getPosition());
            praise(*feedback_);
            runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { jawabanCallBack(); })));
        });
        return;
    }

    lastAnswerRight_ = false;
    // A wrong answer costs 2 in one of two places, chosen by the table: here, or 1 s later in
    // jawabanCallBack. The score never falls below 0: 10 becomes 8, and 0 stays 0.
    if (!table_.penaltyWithNextQuestion && score_ - 2 >= 0) score_ -= 2;
    showScore();
    audio()->playSfx("sound/salah.mp3", 1.0f, false);
    feedback_->setTexture("gameplay/salah.png");
    feedback_->runAction(EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)));
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { jawabanCallBack(); })));
}

void MarkQuiz::jawabanCallBack() {
    feedback_->runAction(EaseBackIn::create(ScaleTo::create(0.8f, 0.f)));
    log("soal %i: ", letter_);
    if (table_.penaltyWithNextQuestion && !lastAnswerRight_ && score_ - 2 >= 0) score_ -= 2;
    showScore();

    // The old bubble has to be hidden while mark_ still names it; after acakSoal the index belongs
    // to the new question and the old bubble would stay on the screen.
    bubbles_[mark_]->setVisible(false);
    acakSoal();
    bubbles_[mark_]->setVisible(true);
    letterSprite_->setTexture(tables::letterPicture(letter_));
    questionLabel_->setString(table_.questionPrefix + syllableText_);

    audio()->playSfx(table_.questionVoice, 1.0f, false);
    // Counted from the tap, the answers open again after 1 + 2.5 = 3.5 s when it was wrong, and
    // after 0.5 + 1 + 2.5 = 4 s when it was right.
    runAction(Sequence::create(DelayTime::create(kQuestionVoiceSeconds), CallFunc::create([this] {
                                   audio()->playSfx(syllableSound(), 1.0f, false);
                                   setAnswersEnabled(true);
                                   Learner::asked();
                               })));
}

void MarkQuiz::update(float dt) {
    if (ended_) return;
    if (timeLeft_ - dt > 0.f) {
        timeLeft_ -= dt;
        // Written before the check below, so the clock reads 00:00 when the game ends: from 1.005
        // s a frame of 0.016 s leaves 0.989 s, which floors to 0.
        timeLabel_->setString(clockText(timeLeft_));
    }
    // Less than one whole second left: the game ends in this frame, wherever it stands.
    if (std::floor(timeLeft_) <= 0.f) endGame();
}

void MarkQuiz::endGame() {
    // With this set, a further update returns at once and the score is stored a single time.
    ended_ = true;
    unscheduleUpdate();
    // The score counts as it stands in this frame: points still flying are not in it, nor is a
    // penalty put off to the next question.
    storeGameStatistics(table_.statisticsName, score_, gameCount_);
    usage::recordScore(table_.statisticsName, score_);
    stars_ = starsForScore(score_);
    Director::getInstance()->replaceScene(Result::createScene(score_, stars_));
}

void MarkQuiz::backCallBack() {
    // The clock stops with everything else: a game left never ends or stores anything.
    if (!leaveByBack(*this, backItem_, 0.5f, [] {
            Director::getInstance()->replaceScene(TransitionFade::create(0.5f, StagePlayScene::createScene()));
        }))
        return;
    // Reached only when leaveByBack returned true; otherwise the theme is left as it is.
    restartTheme(0.3f);
}
