/*
 * Runs the song scene from fetching its files to leaving it. init() either begins at once or puts
 * up a wait card, and update() then asks for the pack until it is ready and calls begin(). That
 * builds all episode layers, queues their swaps as one action sequence on this layer, shows the
 * title card and starts the song, whose end calls Selesai(). Selesai() and backClick() share
 * leaving_, so only the first of them changes the scene.
 */
#include "song/Zarirur.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/texture_rect_actions.h"
#include "engine/transition.h"
#include "engine/button.h"
#include "shell/AdmobHelper.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/MyHelper.h"
#include "shell/SceneFactory.h"
#include "song/Scene1Zarirur.h"
#include "song/Scene2Zarirur.h"
#include "song/Scene3Zarirur.h"
#include "song/SubtitleSheet.h"
#include "song/Ulangi.h"

using namespace engine;

namespace {

constexpr const char* kSong = "sound/zarirur.mp3";
// Design rows (from the top) of the title's and the credit line's centres.
constexpr float kTitleY = 165.f;
constexpr float kCreditY = 252.f;
constexpr const char* kWaitText = "Sebentar ya, lagunya disiapkan...";
constexpr const char* kFailedText = "Lagunya belum sampai. Kita coba lagi ya...";
constexpr float kRetrySeconds = 3.f;

enum class Episode { Intro, Verse, Car };

// The wait is how long the previous layer stays, not the one named beside it: the first verse
// comes at 35.3 s and, after its 8.04 s, the car ride at 43.34 s. The last swap falls at 154.18 s.
struct Step {
    float wait;  // after the previous swap
    Episode kind;
};

// Tied to the song's phrasing: intro 35.3 s, verse 8.04 s, car 12.81 s, intro 35.48 s.
constexpr Step kTimeline[10] = {{35.3f, Episode::Verse},  {8.04f, Episode::Car},   {12.81f, Episode::Verse},
                                {8.04f, Episode::Car},    {12.81f, Episode::Intro}, {35.48f, Episode::Verse},
                                {8.04f, Episode::Car},    {12.81f, Episode::Verse}, {8.04f, Episode::Car},
                                {12.81f, Episode::Intro}};

std::shared_ptr<Layer> makeEpisode(Episode kind, const SubtitleSheet& sheet) {
    switch (kind) {
        case Episode::Intro: return Scene1Zarirur::create();
        case Episode::Verse: return Scene2Zarirur::create(sheet);
        case Episode::Car: return Scene3Zarirur::create(sheet);
    }
    // For a value outside the enum; Add() passes over a null layer.
    return nullptr;
}

}  // namespace

const std::vector<float>& Zarirur::timelineWaits() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<float> waits = [] {
        std::vector<float> w;
        for (const Step& s : kTimeline) w.push_back(s.wait);
        return w;
    }();
    return waits;
}

std::shared_ptr<Scene> Zarirur::createScene() { return makeSceneWith<Zarirur>(); }

bool Zarirur::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("Play Zarirur");
    AdmobHelper::LogFirebaseEvent("Play Zarirur");
    setKeyboardEnabled(true);
    // request() both asks for the pack and tells its state. Only one of the two branches leads to
    // begin() directly; the other reaches it through update().
    if (Engine::get().packs().request(kSongPack) == ResourcePacks::State::Ready) {
        begin();
    } else {
        buildWaitCard();
        scheduleUpdate();
    }
    return true;
}

void Zarirur::update(float dt) {
    if (!waitCard_ || leaving_) return;
    // After a failure nothing is asked until the pause has run out: 3 seconds at frames of 0.5
    // make six frames, and the sixth asks again.
    if (retryIn_ > 0.f) {
        retryIn_ -= dt;
        if (retryIn_ > 0.f) return;
    }
    switch (Engine::get().packs().request(kSongPack)) {
        case ResourcePacks::State::Loading:
            // Puts the waiting text back after a retry, and leaves the label alone on the frames
            // where it already shows it.
            if (retryIn_ <= 0.f && waitText_->getString() != kWaitText) waitText_->setString(kWaitText);
            return;
        case ResourcePacks::State::Failed:
            waitText_->setString(kFailedText);
            retryIn_ = kRetrySeconds;
            return;
        case ResourcePacks::State::Ready: break;
    }
    // From here update() must not run again, or the song would begin twice. The card owns the
    // label, so both pointers are cleared once it is removed.
    unscheduleUpdate();
    waitCard_->removeFromParent();
    waitCard_ = nullptr;
    waitText_ = nullptr;
    begin();
}

// The menu's sky with the song's own button breathing, a warm line and the
// way back: what the child sees while the song's files come in.
void Zarirur::buildWaitCard() {
    const Size vs = Director::getInstance()->getVisibleSize();
    // Everything hangs from this one node, so removing it takes away the whole wait, button
    // included.
    auto card = Node::create();
    card->setName("song_wait");
    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    card->addChild(bg);

    auto note = Sprite::create("menu/b_lagu.png");
    note->setPosition(vs.width * 0.5f, vs.height * 0.5f + 60.f);
    // Ends at the scale it began with, which keeps the loop smooth.
    note->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(ScaleTo::create(0.6f, 1.08f)),
                                                           EaseSineInOut::create(ScaleTo::create(0.6f, 1.0f)))));
    card->addChild(note);

    auto text = Label::createWithTTF(kWaitText, "fonts/po.ttf", 40);
    text->setTextColor({255, 255, 255, 255});
    text->enableOutline({0x4A, 0x3A, 0x66, 255}, 4);
    text->setPosition(vs.width * 0.5f, vs.height * 0.5f - 120.f);
    waitText_ = text.get();
    card->addChild(text);

    auto back = Button::create("stage/b_back.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setPosition(b.width * 0.5f + 10.f, vs.height - b.height * 0.5f - 10.f);
    back->addClickEventListener([this](Node*) { backClick(); });
    card->addChild(back);

    waitCard_ = card.get();
    addChild(card);
}

void Zarirur::begin() {
    // This first intro is not in `episodes`; it stays up until the first swap clears it.
    addChild(Scene1Zarirur::create());

    // Loaded once for all episodes. If the file cannot be read the sheet is empty, and the layers
    // are still created and swapped on time.
    const SubtitleSheet sheet = SubtitleSheet::load();
    for (const Step& s : kTimeline) {
        episodes.push_back(makeEpisode(s.kind, sheet));
        episodeWaits.push_back(s.wait);
    }

    if (!episodes.empty()) {
        std::vector<FiniteTimeActionPtr> steps;
        for (size_t i = 0; i < episodes.size(); ++i) {
            // The copy in the callback holds the layer until its turn.
            std::shared_ptr<Layer> layer = episodes[i];
            steps.push_back(DelayTime::create(episodeWaits.at(i)));
            // Clear must precede Add, otherwise the new layer would be removed along with the old
            // one.
            steps.push_back(CallFunc::create([this] { Clear(); }));
            steps.push_back(CallFunc::create([this, layer] { Add(layer); }));
        }
        // Runs on this layer and not on a child, because Clear() removes the children and their
        // actions would go with them.
        runAction(Sequence::create(std::move(steps)));
    }

    buildTitleCard();

    // Tied to the layer: a song that outlives its scene (or ends while it is left) calls nothing.
    MyAudioManager::getInstance()->playSfxWithCallback(
        kSong, *this, [this](int, const std::string&) { Selesai(); }, 1.0f);
}

void Zarirur::buildTitleCard() {
    auto title = Sprite::create("lagu/zarirur/zarirur_judul.png");
    const Size ts = title->getContentSize();
    title->setAnchorPoint({0.f, 0.5f});
    // Starts with no width. With the anchor on the left edge, the growing rectangle uncovers the
    // title from left to right without moving it.
    title->setTextureRect({0.f, 0.f, 0.f, ts.height});
    // Up in the sky, the credit line under it: clear of the two children dancing below.
    const Vec2 at = MyHelper::ToNormal(640.f - ts.width / 2, kTitleY);
    title->setPosition(at);
    // The title is uncovered from 0.5 to 2.5 s, holds until 5.0 s and is gone at 5.5 s, well
    // before the first swap.
    title->runAction(Sequence::create(DelayTime::create(0.5f), TextureRectangleTo::create(2.0f, 0.f, 0.f, ts.width, ts.height),
                                      DelayTime::create(2.5f), FadeOut::create(0.5f)));
    addChild(title);

    auto trail = ParticleSystem::create("lagu/particle_horizontal.plist");
    trail->setPosition(at);
    trail->setAutoRemoveOnFinish(true);
    // Covers the 0.5 s delay and the 2.0 s move below, with 0.1 s to spare.
    trail->setDuration(2.6f);
    trail->setEmissionRate(60.f);
    trail->setBlendMode(BlendMode::Premultiplied);
    // Same delay, time and distance as the title's uncovering, so the particles ride on its moving
    // edge. A change to one has to be made to the other.
    trail->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(2.0f, at + Vec2{ts.width, 0.f})));
    addChild(trail);

    auto credit = Sprite::create("lagu/zarirur/zarirur_ciptaan.png");
    credit->setPosition(MyHelper::ToNormal(640.f, kCreditY));
    credit->setOpacity(0);
    // Begins when the title is fully uncovered, and fades out together with it from 5.0 to 5.5 s.
    credit->runAction(Sequence::create(DelayTime::create(2.5f), FadeIn::create(0.5f), DelayTime::create(2.0f),
                                       FadeOut::create(0.5f)));
    addChild(credit);
}

void Zarirur::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) backClick();
}

void Zarirur::Add(const std::shared_ptr<Layer>& layer) {
    if (layer) addChild(layer);
}

// Takes the title, credit and particles too if they are still there. Episode layers survive
// removal because `episodes` also holds them.
void Zarirur::Clear() { removeAllChildren(true); }

void Zarirur::backClick() {
    if (leaving_) return;
    // Set before the sounds are stopped, so a Selesai() arriving from then on does nothing.
    leaving_ = true;
    auto* audio = MyAudioManager::getInstance();
    audio->stopBgm();
    audio->stopAllSfx();
    audio->playSfx("sound/touch.mp3", 1.0f, false);
    stopAllActions();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, MainMenu::createScene()));
}

void Zarirur::Selesai() {
    if (leaving_) return;
    leaving_ = true;
    MyAudioManager::getInstance()->stopAllSfx();
    // Ends the swap sequence, so no episode is exchanged while the scene fades.
    stopAllActions();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Ulangi::createScene()));
}
