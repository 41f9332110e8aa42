/*
 * Deals pairs of letter cards around a turning wheel and runs the matching game on them.
 * InitializeFlipCard builds a deal, flipCardCallBack handles each tap, and a match passes through
 * flipCardCallBack2, which turns the wheel once all cards are open and leads to benarCallBack for
 * the next deal or the result. openLetter_ remembers the first card of a turn, and lockedCard_
 * blocks taps while cards are moving. Delays run as actions on the layer, and leaving_ keeps late
 * callbacks from dealing or ending the game twice.
 */
#include "games/Play6.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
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
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979f;
// The wheel's hub above the stand's centre.
constexpr float kWheelRise = 103.f;
// The least room between a card and the top of the screen.
constexpr float kEdgeMargin = 24.f;

}  // namespace

std::shared_ptr<Scene> Play6::createScene() {
    return makeSceneWith<Play6>();
}

// wheel_ is still null if init failed before making the wheel; there are no cards then either.
Play6::~Play6() {
    // The cards' turns call back into them: stop those before the cards go.
    if (wheel_) removeCards();
}

bool Play6::init() {
    if (!Layer::init()) return false;
    openGame(*this);
    AdmobHelper::setScreenName("Play 6");
    audio()->preloadSfx(*this, "sound/tutorial6.mp3");
    preloadAnswerSounds(*this);
    preloadRangeSounds(*this);
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width, H = vs.height;

    auto back = makeCornerButton("stage/b_back.png", Corner::TopLeft, [this] { backClickCallback(); });
    back->setName("b_back");
    addChild(back, 1);
    backButton_ = back.get();
    armTapGate();

    auto stand = Sprite::create("gameplay/bianglala1.png");
    // The cards pass every place on the circle as the wheel turns. Where the
    // screen is short for them the stand sits lower (its feet go further off
    // the bottom), and where it is shorter still, smaller.
    const float reach = kRadius + Sprite::create("gameplay/kartu-belakang.png")->getContentSize().height / 2;
    // Shrinks the stand when a full circle of cards would not fit between the margins. With cards
    // 150 high, reach is 241 + 75 = 316: a height of 768 keeps scale 1, while 600 gives 552 / 632
    // = 0.87.
    const float scale = std::min(1.f, (H - 2 * kEdgeMargin) / (2 * reach));
    // Takes the preferred hub height but holds it where the cards stay on screen. With reach 316
    // and H = 768 the wish is 448, the upper limit 428 and the lower 340, so the hub sits at 428.
    const float hub = std::max(kEdgeMargin + scale * reach,
                               std::min(H / 2 - 39 + kWheelRise, H - kEdgeMargin - scale * reach));
    stand->setScale(scale);
    slideIn(*stand, {W / 2, -309}, {W / 2, hub - scale * kWheelRise});
    addChild(stand);
    stand_ = stand.get();

    auto wheel = Sprite::create("gameplay/bianglala2.png");
    const Size ss = stand->getContentSize();
    // The wheel hangs in the stand and the cards hang in the wheel, so the stand's slide and scale
    // carry them all.
    wheel->setPosition(ss.width / 2, ss.height / 2 + kWheelRise);
    wheel->setName("bianglala");
    stand->addChild(wheel);
    wheel_ = wheel.get();

    audio()->playSfx("sound/tutorial6.mp3", 1.0f, false);
    runAction(Sequence::create(DelayTime::create(2.5f), CallFunc::create([this] {
                                   if (!leaving_) InitializeFlipCard(4);
                               })));
    incrementCounter(keys::bermain(6));
    usage::countPlay("Play6");
    scheduleUpdate();
    return true;
}

void Play6::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backClickCallback(); });
}

// Leaves firstCard_ and secondCard_ pointing at destroyed cards; InitializeFlipCard clears them
// straight after.
void Play6::removeCards() {
    for (auto& card : cards_) card->RemoveTo(wheel_);
    cards_.clear();
}

// The count must be even, since each letter fills two places; an odd count leaves the present
// cards as they are.
void Play6::InitializeFlipCard(int n) {
    if (n % 2 == 0) {
        removeCards();
        firstCard_ = secondCard_ = nullptr;
        const int pairs = n / 2;
        std::vector<int> slots(static_cast<size_t>(n), -1);
        std::vector<int> letters;
        log("satu");
        for (int k = 0; k < pairs; ++k) {
            int letter = 0;
            bool taken = true;
            for (int tries = 0; taken; ++tries) {
                // Latihan's letters, while it gives one not yet dealt.
                if (!latihan_ && Practice::chosen) latihan_ = latihanFor(shapeItems());
                // The practice list gets 12 tries per pair to offer a letter not yet dealt; after
                // that the draw comes from the range. As long as the range holds at least as many
                // letters as there are pairs, a free one exists and the loop can end.
                letter = latihan_ && tries < 12 ? itemLetter(latihanNext(*latihan_))
                                                : randomIn(_Helper::random_min, _Helper::random_max);
                taken = false;
                for (int l : letters) taken = taken || l == letter;
                // A range smaller than the deal cannot give distinct letters: let them repeat.
                if (_Helper::random_max - _Helper::random_min + 1 < pairs) taken = false;
            }
            letters.push_back(letter);
            for (int twice = 0; twice < 2; ++twice) {
                // Draws again until a free place (-1) turns up. There is always one, as the pairs
                // fill exactly n places.
                int slot = randomIn(0, n - 1);
                while (slots[static_cast<size_t>(slot)] != -1) slot = randomIn(0, n - 1);
                slots[static_cast<size_t>(slot)] = letter;
            }
            log("satu %d", k);
        }
        log("dua");
        const Size ws = wheel_->getContentSize();
        for (int i = 0; i < n; ++i) {
            // Spaces the cards evenly from the right-hand side: with n = 4 they sit at 0, 90, 180
            // and 270 degrees.
            const float theta = static_cast<float>(i) * 2.f * kPi / static_cast<float>(n);
            const int letter = slots[static_cast<size_t>(i)];
            auto card = std::make_unique<FlipCard>("gameplay/kartu-belakang.png", "gameplay/kartu-depan.png",
                                                   tables::letterPicture(letter));
            // The index names the place on the wheel and goes into lockedCard_; the tag set below
            // holds the letter, and matching compares tags.
            card->setIndex(i);
            card->setPosition({ws.width / 2 + kRadius * std::cos(theta), ws.height / 2 + kRadius * std::sin(theta)});
            card->SetTag(letter);
            card->back()->setName("kartu_" + _Helper::ToString(i));
            card->AddTo(wheel_);
            card->setButtonCallBack([this](FlipCard* c) { flipCardCallBack(c); });
            card->StartShow();
            cards_.push_back(std::move(card));
        }
        update(0.f);  // upright from the first frame
    }
    log("tiga");
}

void Play6::flipCardCallBack(FlipCard* card) {
    if (lockedCard_ >= 0 || leaving_) return;
    // Any index here blocks every card, not just this one, until a branch below sets it back to
    // -1.
    lockedCard_ = card->getIndex();
    // The second card of a turn is the answer: one of the cards still closed.
    int closed = 0;
    // Counted before the flip, so the tapped card is still included: with four cards and one open,
    // the second tap had three to choose from.
    for (const auto& c : cards_) closed += c->getFlipState() != 1 ? 1 : 0;
    card->Flip(0.5f);
    const int t = card->GetTag();
    if (openLetter_ != -1)
        Learner::answer("Play6", Learner::shapeItem(openLetter_), Learner::shapeItem(t), openLetter_ == t,
                        std::max(2, closed));
    if (openLetter_ != -1 && latihan_) latihan_->answered(openLetter_ == t);
    // -1 means no card is waiting for its partner, so this tap opens a turn and just waits out the
    // 0.5 s flip.
    if (openLetter_ == -1) {
        Learner::asked();
        openLetter_ = t;
        firstCard_ = card;
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { lockedCard_ = -1; })));
    } else if (openLetter_ != t) {
        secondCard_ = card;
        openLetter_ = -1;
        // One second covers the 0.5 s flip and leaves 0.5 s to see the card. Both then turn back,
        // and the lock lasts until that is done, 1.5 s in all.
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                       audio()->playSfx("sound/salah.mp3", 1.0f, false);
                                       secondCard_->Flip(0.5f);
                                       firstCard_->Flip(0.5f);
                                   }),
                                   DelayTime::create(0.5f), CallFunc::create([this] { lockedCard_ = -1; })));
    } else {
        audio()->playSfx(tables::letterSound(t), 1.0f, false);
        runAction(
            Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, card] { flipCardCallBack2(card); })));
    }
}

void Play6::flipCardCallBack2(FlipCard* card) {
    card->Animate();
    firstCard_->Animate();
    // The lock from the second tap holds through this second too, so no new turn starts until
    // openLetter_ is cleared.
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                   openLetter_ = -1;
                                   lockedCard_ = -1;
                                   if (!AllCardOpened()) return;
                                   audio()->playSfx("sound/benar" + _Helper::ToString(randomIn(1, 4)) + ".mp3",
                                                    1.0f, false);
                                   wheel_->runAction(Sequence::create(RotateBy::create(5.0f, 359.f),
                                                                      CallFunc::create([this] { benarCallBack(); })));
                               })));
}

bool Play6::AllCardOpened() const {
    for (const auto& card : cards_)
        if (card->getFlipState() != 1) return false;
    return true;
}

// dealsLeft_ goes 3, 2, 1: after 4 cards m = 0 deals 6, after 6 cards m = 1 deals 8, and after 8
// cards dealsLeft_ is 1 and the result opens.
void Play6::benarCallBack() {
    if (leaving_) return;
    const int m = dealNumber_;
    dealNumber_ = m + 1;
    if (dealsLeft_ < 2) {
        leaving_ = true;
        usage::recordScore("Play6", 100);
        Director::getInstance()->replaceScene(TransitionFade::create(1.0f, Result::createScene(100, 3)));
        return;
    }
    --dealsLeft_;
    if (m == 0) InitializeFlipCard(6);
    if (m == 1) InitializeFlipCard(8);
}

// The cards inherit the wheel's rotation; turning each by the opposite angle keeps the letters
// upright.
void Play6::update(float) {
    for (auto& card : cards_) card->setRotation(-wheel_->getRotation());
}

void Play6::backClickCallback() {
    if (leaving_) return;
    // No mismatch sound, deal or wheel turn on the way out; the menu opens once the back button is gone.
    if (!leaveByBack(*this, backButton_, 2.0f, [this] { backCallBack(); })) return;
    // Set only once leaveByBack has accepted; a refused tap must leave the game playable.
    leaving_ = true;
    backButton_->runAction(slideOut(1.0f, beyondCorner(*backButton_, Corner::TopLeft)));
    const Size vs = Director::getInstance()->getVisibleSize();
    stand_->runAction(EaseBackIn::create(MoveTo::create(1.0f, {vs.width / 2, -vs.height})));
}

void Play6::backCallBack() {
    restartTheme(0.3f);
    Director::getInstance()->replaceScene(StagePlayScene::createScene());
}
