/*
 * Runs a timed game in which vowel marks are dragged from six tiles onto slots above and below
 * three words. init loads the questions, picks one and builds the board; loadSoal copies a
 * question's texts and mark tags into members, and tagSlots turns those tags into slot tags, which
 * a drop is compared with. placedCount_ ties the steps together: it selects the mark sprite in use
 * during a drag, and once it reaches 3 a delayed action calls reloadSoal. update runs the clock
 * down and passes the score to the result scene. Clock, back button and an empty question list all
 * set ended_, which stops new drags, the delayed question change and update itself.
 */
#include "games/Play4.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "engine/utf8.h"
#include "games/GameScenes.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/Feedback.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/SceneLeave.h"
#include "shell/StoredKeys.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

constexpr const char* kDataFile = "data.plist";
constexpr const char* kTitlePrefix = "Tarik harakat bacaan ";
// Distance from the panel's upper or lower edge to the centre of a slot.
constexpr float kSlotInset = 65.f;
// Tag of the delayed action that looks whether the question is done, so that onTouchEnded can
// cancel this one action and leave the layer's other actions running.
constexpr int kNextQuestionTag = 4;
// The learning cards' mark pictures are small for a finger to carry: the tiles and
// the dragged marks show them larger.
constexpr float kMarkScale = 1.6f;

// Kasrah and kasratain sit below the word, the other marks above it.
bool isLowerMark(int tag) {
    return tag == 2 || tag == 5;
}
// 0 is what questionsFrom stores for a tag out of range, so it must stay outside this range.
bool isMark(int tag) {
    return tag >= 1 && tag <= 6;
}


// A stroke standing for the letter, with the mark above it (below it for the kasrah marks).
std::shared_ptr<Sprite> makeOptionTile(int index) {
    auto tile = Sprite::create("gameplay/panel4.png");
    const Size s = tile->getContentSize();
    // Tags are index + 1, so the tiles with index 1 and 4 carry the lower marks. For these the
    // stroke moves up 30 and the mark down 20; for the others both signs turn round.
    const bool lower = isLowerMark(index + 1);
    auto line = Sprite::create("belajar/harakat/line.png");
    line->setPosition(s.width / 2, s.height / 2 + (lower ? 30.f : -30.f));
    line->setScale(1.5f);
    tile->addChild(line);
    auto mark = Sprite::create(Play4::markPicture(index));
    mark->setPosition(s.width / 2, s.height / 2 + (lower ? -20.f : 20.f));
    mark->setScale(kMarkScale);
    tile->addChild(mark);
    // A dragged mark takes over this tag, and a slot accepts the mark only if its own tag is
    // equal. The tags therefore have to follow the numbering of the data file, 1 to 6.
    tile->setTag(index + 1);
    tile->setName("opsi_" + _Helper::ToString(index + 1));
    return tile;
}

}  // namespace

std::vector<Play4::Question> Play4::questionsFrom(const Value& root) {
    std::vector<Question> out;
    int cut = 0;
    if (root.type() != Value::Type::Array) {
        log("data.plist: the root is not an array of questions");
        return out;
    }
    for (size_t i = 0; i < root.size(); ++i) {
        const Value& q = root[i];
        // The number counts every entry of the file, also those left out below. If the second
        // entry is unusable, the third still has number 3 and keeps its own voice file, although
        // it sits at index 1 of the result.
        const int number = static_cast<int>(i) + 1;
        const Value& list = q["listTeks"];
        bool usable = q.type() == Value::Type::Dict && q["titleTeks"].type() == Value::Type::String &&
                      list.type() == Value::Type::Array && list.size() >= 3;
        Question question;
        question.number = number;
        // Only the first three words are read; further ones are ignored. With usable already false
        // the loop body does not run, so a list that is too short is not indexed here.
        for (size_t j = 0; usable && j < 3; ++j) {
            const Value& word = list[j]["teks"];
            const Value& tag = list[j]["tag"];
            usable = word.type() == Value::Type::String && tag.type() == Value::Type::Integer;
            if (!usable) break;
            question.words[j] = word.asString();
            if (capCodePoints(question.words[j], kMaxWordLength)) ++cut;
            // The range is tested on the 64-bit value, before the narrowing: 4294967298 would
            // become 2 in a 32-bit int and pass for a real mark.
            const int64_t t = tag.asInt();
            // A tag outside 1..6 gives its word no slot; it must not wrap into one.
            question.tags[j] = t >= 1 && t <= 6 ? static_cast<int>(t) : 0;
        }
        if (!usable) {
            log("data.plist: question %d is incomplete and is left out", number);
            continue;
        }
        // A word no mark fits could never be finished: the game would stay on it to the end.
        if (std::find(question.tags.begin(), question.tags.end(), 0) != question.tags.end()) {
            log("data.plist: question %d has a tag that is no mark (1..6) and is left out", number);
            continue;
        }
        question.title = q["titleTeks"].asString();
        if (capCodePoints(question.title, kMaxTitleLength)) ++cut;
        out.push_back(std::move(question));
    }
    // One summary line for the whole file. The count includes texts of questions that were left
    // out after the cut.
    if (cut > 0)
        log("data.plist: %d texts longer than their place are cut (words to %zu characters, titles to %zu)", cut,
            kMaxWordLength, kMaxTitleLength);
    return out;
}

// An unreadable file and one that does not parse both give an empty list, the same as a file
// without usable questions, so init has a single case to handle.
std::vector<Play4::Question> Play4::loadQuestions(const std::string& path) {
    auto text = Engine::get().files().getContents(path);
    if (!text) {
        log("%s: cannot be read", path.c_str());
        return {};
    }
    auto parsed = parsePlist(*text);
    if (!parsed) {
        log("%s: %s", path.c_str(), parsed.error.c_str());
        return {};
    }
    return questionsFrom(*parsed.value);
}

std::shared_ptr<Scene> Play4::createScene() {
    return makeSceneWith<Play4>();
}

// Scores move by +10 and -2 from 0, so they stay even: 100 and more gives three stars, 52 to 98
// two, 2 to 50 one, and 0 none.
int Play4::starsForScore(int score) {
    if (score > 99) return 3;
    if (score > 50) return 2;
    if (score > 0) return 1;
    return 0;
}

// Indexes 0 to 2 give 1a to 3a, and 3 to 5 give 1b to 3b; index 4, for example, gives 4 - 2 = 2,
// so 2b.flat picture name "2b.png".
std::string Play4::markPicture(int index) {
    return index <= 2 ? "belajar/harakat/" + _Helper::ToString(index + 1) + "a.png"
                      : "belajar/harakat/" + _Helper::ToString(index - 2) + "b.png";
}

bool Play4::init() {
    if (!Layer::init()) return false;
    openGame(*this);
    usage::countPlay("Play4");
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width, H = vs.height;
    // Offsets that centre a 1280 x 768 layout in the visible area. At a width of 1480, ox_ is 100;
    // on a narrower view it is negative. Positions built on W and H follow the screen edges or its
    // middle instead.
    ox_ = (W - 1280.f) / 2;
    oy_ = (H - 768.f) / 2;

    questions_ = loadQuestions(kDataFile);
    questionCount_ = static_cast<int>(questions_.size());
    audio()->preloadSfx(*this, {"sound/tutorial4.mp3", "sound/pertanyaan4.mp3"});
    preloadAnswerSounds(*this);
    for (const Question& q : questions_)
        audio()->preloadSfx(*this, "sound/pasangharakat/" + _Helper::ToString(q.number) + ".mp3");

    setTouchEnabled(true);
    setSwallowsTouches(true);

    // This has to come before loadSoal, which needs at least one question to draw from. The
    // widgets are not built in this case, so their pointers stay null and backCallBack tests for
    // that.
    if (questions_.empty()) {
        // Nothing to play: back to the game menu on the first frame.
        log("Play4: no usable question in %s; back to the game menu", kDataFile);
        ended_ = true;
        scheduleOnce([this](float) { leaveForMenu(); }, 0.f, "no_questions");
        return true;
    }

    auto timeBox = makeCountBox({}, "gameplay/b_time.png", _Helper::ToString(static_cast<int>(timeLeft_)),
                                timeLabel_);
    timeBox->setPosition(topBoxHome(*timeBox, W / 2 - 220));
    addChild(timeBox);
    timeBox_ = timeBox.get();
    auto answerBox = makeCountBox({}, "gameplay/b_answer.png", "0", scoreLabel_);
    answerBox->setPosition(topBoxHome(*answerBox, W / 2 + 220));
    addChild(answerBox);
    answerBox_ = answerBox.get();

    // Must run before the title and the words are built, since their labels take the texts it
    // stores.
    loadSoal();

    auto titlePanel = Sprite::create("gameplay/panelSoal.png");
    titlePanel->setPosition(W / 2, oy_ + 598);
    auto title = Label::createWithTTF(kTitlePrefix + titleText_, "fonts/po.ttf", 45);
    title->setTextColor(Color4B::BLACK);
    title->setPosition(titlePanel->getContentSize().width / 2, titlePanel->getContentSize().height / 2);
    titlePanel->addChild(title);
    addChild(titlePanel);
    titleLabel_ = title.get();

    auto panel = Sprite::create("gameplay/panel3.png");
    panel->setPosition(ox_ + 386, oy_ + 317);
    addChild(panel);
    const Vec2 P = panel->getPosition();
    const float PH = panel->getContentSize().height;

    for (int j = 0; j < 3; ++j) {
        auto word = Label::createWithSystemFont(wordTexts_[j], "fonts/trado.ttf", 120);
        word->setTextColor(Color4B::BLACK);
        // The first word stands at the right and the next ones 222 further left each, at 600, 378
        // and 156, in the reading order of Arabic.
        word->setPosition(ox_ + 600 - 222.f * static_cast<float>(j), P.y);
        word->setName("teks_" + _Helper::ToString(j));
        addChild(word);
        wordLabels_[j] = word.get();
    }
    for (int j = 0; j < 3; ++j) {
        // Slots share the index and the x of their word. tagSlots and the answer report in
        // onTouchEnded rely on slot j belonging to word j.
        const float x = wordLabels_[j]->getPositionX();
        auto lower = Sprite::create("gameplay/panelHarakat.png");
        lower->setPosition(x, P.y - PH / 2 + kSlotInset);
        lower->setScale(0.75f);
        lower->setName("slot_bawah_" + _Helper::ToString(j));
        addChild(lower);
        lowerSlots_[j] = lower.get();
        auto upper = Sprite::create("gameplay/panelHarakat.png");
        upper->setPosition(x, P.y + PH / 2 - kSlotInset);
        upper->setScale(0.75f);
        upper->setName("slot_atas_" + _Helper::ToString(j));
        addChild(upper);
        upperSlots_[j] = upper.get();
    }
    // Needs both the tags from loadSoal and all six slots, so it can run only here.
    tagSlots();

    for (int j = 0; j < 3; ++j) {
        auto tile = makeOptionTile(j);
        if (j == 0) {
            tile->setPosition(ox_ + 891, oy_ + 460);
        } else {
            const Sprite* above = options_[j - 1];
            tile->setPosition(above->getPositionX(),
                              above->getPositionY() - tile->getContentSize().height - 5);
        }
        log("i: %i opsi tag: %i", j, tile->getTag());
        addChild(tile);
        options_[j] = tile.get();
    }
    for (int k = 0; k < 3; ++k) {
        auto tile = makeOptionTile(k + 3);
        const Sprite* left = options_[k];
        // The second column takes its rows from the first: tile k + 3 stands to the right of tile
        // k, which puts tags 1 to 3 on the left and 4 to 6 on the right.
        tile->setPosition(left->getPositionX() + tile->getContentSize().width + 15, left->getPositionY());
        log("i: %i opsi tag: %i", k + 3, tile->getTag());
        addChild(tile);
        options_[k + 3] = tile.get();
    }

    for (int l = 0; l < 3; ++l) {
        // Three reusable marks, hidden by scale 0. The picture given here is only a start value,
        // because onTouchBegan sets the picture of the tile that was touched.
        auto mark = Sprite::create(markPicture(l));
        mark->setPosition(options_[l]->getPosition());
        mark->setScale(0.f);
        mark->setName("harakat_" + _Helper::ToString(l));
        addChild(mark);
        marks_[l] = mark.get();
    }

    auto check = Sprite::create("gameplay/a_true.png");
    check->setPosition(W / 2, -50);
    check->setScale(0.6f);
    addChild(check, 1);
    checkMark_ = check.get();

    auto back = Button::create("stage/b_back.png", "stage/b_back.png", "stage/b_back.png");
    const Size bs = back->getContentSize();
    back->setPosition(bs.width / 2 + 5, H - bs.height / 2 - 5);
    back->setName("b_back");
    back->addClickEventListener([this](Node*) { backCallBack(); });
    addChild(back);
    backButton_ = back.get();
    armTapGate();

    auto sound = Button::create("gameplay/b_sound.png", "gameplay/b_sound.png", "gameplay/b_sound.png");
    const Size ss = sound->getContentSize();
    sound->setPosition(W - ss.width / 2 - 5, H - ss.height / 2 - 5);
    sound->setName("b_sound");
    sound->addClickEventListener([this](Node*) { soundCallBack(); });
    addChild(sound);
    soundButton_ = sound.get();

    audio()->playSfx("sound/tutorial4.mp3", 1.0f, false);
    // The question prompt comes 5.5 s after the tutorial starts and the question's voice 2.5 s
    // later, at 8 s. The voice is looked up when the callback runs, so it belongs to the question
    // then on the board.
    runAction(Sequence::create(DelayTime::create(5.5f),
                               CallFunc::create([] { audio()->playSfx("sound/pertanyaan4.mp3", 1.0f, false); }),
                               DelayTime::create(2.5f), CallFunc::create([this] { playQuestionVoice(); })));
    scheduleUpdate();
    return true;
}

void Play4::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backCallBack(); });
}

// Changes the state only; the labels, marks and slot tags keep the old question until the caller
// updates them. The draw does not exclude the question just played, so it can come again at once.
// Needs questionCount_ of at least 1.
void Play4::loadSoal() {
    questionIndex_ = randomIn(0, questionCount_ - 1);
    placedCount_ = 0;
    const Question& q = questions_[static_cast<size_t>(questionIndex_)];
    titleText_ = q.title;
    wordTexts_.assign(q.words.begin(), q.words.end());
    markTags_.assign(q.tags.begin(), q.tags.end());
    Learner::asked();
}

void Play4::reloadSoal() {
    loadSoal();
    titleLabel_->setString(kTitlePrefix + titleText_);
    for (int l = 0; l < 3; ++l) {
        // A slide still running would go on moving the mark after it was put back.
        marks_[l]->stopAllActions();
        marks_[l]->setScale(0.f);
        marks_[l]->setPosition(options_[l]->getPosition());
        wordLabels_[l]->setString(wordTexts_[l]);
    }
    audio()->playSfx("sound/pertanyaan4.mp3", 1.0f, false);
    runAction(Sequence::create(DelayTime::create(2.5f), CallFunc::create([this] { playQuestionVoice(); })));
    tagSlots();
}

// Gives each word one live slot: a word with tag 5 gets 5 on its lower slot and the invalid tag on
// its upper one. The right mark on the wrong side of the word therefore finds no match. Must run
// after each loadSoal, or drops are judged by the previous question.
void Play4::tagSlots() {
    for (int j = 0; j < 3; ++j) {
        const int t = markTags_[j];
        upperSlots_[j]->setTag(isMark(t) && !isLowerMark(t) ? t : Node::kInvalidTag);
        lowerSlots_[j]->setTag(isMark(t) && isLowerMark(t) ? t : Node::kInvalidTag);
    }
}

void Play4::playQuestionVoice() {
    if (questionIndex_ < 0) return;
    const std::string path =
        "sound/pasangharakat/" + _Helper::ToString(questions_[static_cast<size_t>(questionIndex_)].number) + ".mp3";
    if (!Engine::get().files().isFileExist(path)) {
        // insert reports true only for a path not yet in the set, so a missing voice is logged
        // once however often the question is repeated.
        if (missingVoices_.insert(path).second) log("Play4: the question voice %s is missing", path.c_str());
        return;
    }
    audio()->playSfx(path, 1.0f, false);
}

void Play4::showScore() {
    scoreLabel_->setString(_Helper::ToString(score_));
}

// Every path returns true, so the layer claims the touch even when no drag starts. A touch that
// begins during a drag does not start another.
bool Play4::onTouchBegan(Touch& touch) {
    if (dragging_ || ended_) return true;
    int found = -1;
    for (int b = 0; b < 6 && found < 0; ++b) {
        if (options_[b]->getBoundingBox().containsPoint(touch.getLocation())) found = b;
    }
    // After the third right drop the question has no mark left until the next one comes.
    if (found < 0 || placedCount_ >= 3) return true;

    dragging_ = true;
    draggedOption_ = found;
    homePosition_ = options_[found]->getPosition();
    // placedCount_ is below 3 here, so the index is valid. It stays the same for the whole drag:
    // only a drop raises it, and reloadSoal resets it only when it is 3, a state in which no drag
    // can begin.
    Sprite* mark = marks_[placedCount_];
    mark->stopAllActions();  // a wrong drop's pending hide must not catch the new drag
    mark->setTexture(markPicture(found));
    mark->setPosition(homePosition_);
    mark->setTag(options_[found]->getTag());
    mark->setScale(kMarkScale);
    mark->setLocalZOrder(1);
    log("tag opsi harakar: %i", mark->getTag());
    return true;
}

void Play4::onTouchMoved(Touch& touch) {
    if (dragging_) marks_[placedCount_]->setPosition(touch.getLocation());
}

// A cancelled touch is judged as a drop at the mark's last position, so the drag is closed and
// dragging_ cannot stay set.
void Play4::onTouchCancelled(Touch& touch) {
    onTouchEnded(touch);
}

void Play4::onTouchEnded(Touch&) {
    if (!dragging_) return;
    Sprite* mark = marks_[placedCount_];
    // Taken before any slide starts, so both loops below judge the place where the mark was
    // released. The box includes the enlarged scale, and touching a slot with its edge is enough.
    const Rect box = mark->getBoundingBox();

    Sprite* taken = nullptr;
    for (Sprite* slot : {lowerSlots_[0], lowerSlots_[1], lowerSlots_[2], upperSlots_[0], upperSlots_[1],
                         upperSlots_[2]}) {
        if (slot->getBoundingBox().intersects(box) && slot->getTag() == mark->getTag()) {
            taken = slot;
            break;
        }
    }

    // A drop on a word's slot answers for that word's mark; one anywhere else answers nothing.
    for (int j = 0; j < 3; ++j) {
        if (!upperSlots_[j]->getBoundingBox().intersects(box) && !lowerSlots_[j]->getBoundingBox().intersects(box))
            continue;
        // Only the first word touched is reported, counting from the right, and nothing is
        // recorded if its letter is not found.
        const int letter = tables::letterOfText(wordTexts_[static_cast<size_t>(j)]);
        const int asked = markTags_[static_cast<size_t>(j)];
        if (letter > 0 && asked >= 1 && asked <= 6) {
            const bool right = taken == upperSlots_[j] || taken == lowerSlots_[j];
            Learner::answer("Play4", Learner::markItem(letter, asked), Learner::markItem(letter, mark->getTag()),
                            right, static_cast<int>(options_.size()));
            Learner::asked();  // the next mark's time starts at this drop
        }
        break;
    }

    if (taken) {
        log("harakat benar");
        // The mark pointer was fetched before this step, so the slide below still moves the mark
        // just dropped, while the next drag takes the next sprite and leaves this one on its slot.
        ++placedCount_;
        dropPosition_ = taken->getPosition();
        audio()->stopAllSfx();
        audio()->playSfx("sound/benar" + _Helper::ToString(randomIn(1, 4)) + ".mp3", 1.0f, false);
        mark->runAction(MoveTo::create(0.3f, dropPosition_));
        score_ += 10;
        flyCheckMark(dropPosition_);
    } else {
        // The score does not fall below 0. A release away from all slots costs the 2 points as
        // well, although it is not reported as an answer.
        if (score_ - 2 >= 0) score_ -= 2;
        // placedCount_ is unchanged, so the same sprite serves the next try; it glides back to its
        // tile and is then hidden.
        mark->runAction(Sequence::create(MoveTo::create(0.3f, homePosition_),
                                         CallFunc::create([mark] { mark->setScale(0.f); })));
        audio()->playSfx("sound/salah.mp3", 1.0f, false);
    }

    showScore();
    log("jumlahBenar: %i", placedCount_);
    dragging_ = false;
    draggedOption_ = -1;
    // One pending look, 0.7 s after the last drop: an earlier drop's look must not
    // cut the third right mark's moment short.
    stopActionByTag(kNextQuestionTag);
    auto next = Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] {
                                     // Tested when the 0.7 s are over, because the clock or the
                                     // back button may have ended the game in the meantime.
                                     if (placedCount_ == 3 && !ended_) reloadSoal();
                                 }));
    next->setTag(kNextQuestionTag);
    runAction(next);
}

void Play4::flyCheckMark(Vec2 drop) {
    // Each right drop has a flight of its own: a drop that comes while an earlier
    // check mark is still on its way gets a second one, which goes once it is done.
    Sprite* check = checkMark_;
    // The check mark counts as busy for its full 0.9 s, including the waits at both ends, because
    // the whole sequence is one running action.
    bool extra = checkMark_->getNumberOfRunningActions() > 0;
    if (extra) {
        auto another = Sprite::create("gameplay/a_true.png");
        another->setScale(checkMark_->getScale());
        another->setPosition(-100, -100);
        addChild(another, 1);
        check = another.get();
    }
    // The first 0.3 s let the dropped mark reach its slot. The check mark then appears there,
    // flies to the answer box in 0.3 s, sets off the chime and sparkle at 0.6 s, and is put away
    // at 0.9 s. This outlasts the 0.7 s until the next question, so reloadSoal leaves the check
    // mark alone.
    check->runAction(Sequence::create(
        DelayTime::create(0.3f), CallFunc::create([check, drop] { check->setPosition(drop); }),
        MoveTo::create(0.3f, answerBox_->getPosition()), CallFunc::create([this] {
            if (ended_) return;
            audio()->playSfx("sound/ceting.mp3", 1.0f, false);
            showScore();
            const Size s = answerBox_->getContentSize();
            addSparkle(answerBox_, {s.width / 2, s.height / 2});
        }),
        DelayTime::create(0.3f), CallFunc::create([check, extra] {
            if (extra)
                check->removeFromParent();
            else
                check->setPosition(-100, -100);
        })));
}

void Play4::update(float dt) {
    if (ended_) return;
    if (timeLeft_ - dt > 0.f) {
        timeLeft_ -= dt;
        timeLabel_->setString(clockText(timeLeft_));
    }
    // The game ends as soon as less than one whole second is left: 0.98 is floored to 0.
    if (std::floor(timeLeft_) <= 0.f) {
        // Setting ended_ and stopping the updates first ensures that the score is recorded once
        // and that no drag or new question starts during the one-second fade.
        ended_ = true;
        dragging_ = false;
        unscheduleUpdate();
        usage::recordScore("Play4", score_);
        Director::getInstance()->replaceScene(
            TransitionFade::create(1.0f, Result::createScene(score_, starsForScore(score_))));
    }
}

void Play4::soundCallBack() {
    pressAnimation(soundButton_);
    // Stops what is still sounding, so the repeated voice does not overlap an earlier one.
    audio()->stopAllSfx();
    playQuestionVoice();
}

void Play4::backCallBack() {
    if (!backButton_) return;  // no question: the scene is already on its way back
    if (!_Helper::ISSEKALI) return;
    ended_ = true;  // no result on top of the way back, and no new drag
    // This game starts the theme before the tap sound.
    restartTheme(0.3f);
    // Nothing of the game sounds after the back tap: no pending voice, no score chime.
    leaveByBack(*this, backButton_, 0.5f, [] {
        Director::getInstance()->replaceScene(TransitionFade::create(1.0f, StagePlayScene::createScene()));
    });
}

void Play4::leaveForMenu() {
    restartTheme(0.3f);
    Director::getInstance()->replaceScene(StagePlayScene::createScene());
}
