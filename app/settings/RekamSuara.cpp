/*
 * Runs the screen where a parent records a voice for each letter and mark, one item at a time.
 * stage_ steers it: rekamClicked opens the microphone, update feeds what is heard to listener_,
 * and finishTake ends in Review for a good take or Refused for a bad one. In Review the take lives
 * in take_ and as a file named by review_ until it is saved, repeated or skipped. Voice packs go
 * in and out through one file beside the voices folder, and where the platform has a file chooser,
 * update polls it for the result.
 */
#include "settings/RekamSuara.h"

#include <algorithm>
#include <cstdio>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "learn/LearnCommon.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/AdmobHelper.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/RecordedVoices.h"
#include "shell/SceneFactory.h"
#include "shell/VoicePack.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

constexpr Color4B kInk{59, 47, 85, 255};
constexpr Color4B kOutline{74, 58, 102, 255};
constexpr Color4B kCoral{224, 78, 99, 255};
constexpr Color4F kTrack{0.95f, 0.89f, 0.77f, 1.f};   // cream_dark
constexpr Color4F kFill{0.56f, 0.83f, 0.43f, 1.f};    // green
constexpr Color4F kLevel{1.0f, 0.45f, 0.52f, 1.f};    // coral
constexpr float kStripWidth = 560.f, kStripHeight = 22.f;
constexpr float kCardScale = 2.2f;
constexpr float kMeterWidth = 200.f, kMeterHeight = 14.f;

// The last return catches whatever is not listed above it, so this is for items that have a mark.
// showItem handles the bare letters itself.
const char* markName(const std::string& mark) {
    if (mark == "Fathah") return "Fathah";
    if (mark == "Kasrah") return "Kasrah";
    if (mark == "Dummah") return "Dhammah";
    if (mark == "Fathatain") return "Fathatain";
    if (mark == "Kasratain") return "Kasratain";
    return "Dhammatain";
}

// "belajar/harakat/<k><a|b>.png": 1 fathah, 2 kasrah, 3 dummah; b the tanwin.
std::string markPicture(const std::string& mark) {
    // The prefix test does not match "Fathatain", whose sixth letter is a t, so that name is
    // compared separately.
    const int k = mark.rfind("Fathah", 0) == 0 || mark == "Fathatain" ? 1
                  : mark == "Kasrah" || mark == "Kasratain"          ? 2
                                                                     : 3;
    // A tanwin name ends in "ain": "Kasratain" gives 2b.png, while "Kasrah" gives 2a.png.
    const bool tanwin = mark.size() > 6 && mark.compare(mark.size() - 3, 3, "ain") == 0;
    return "belajar/harakat/" + std::to_string(k) + (tanwin ? "b" : "a") + ".png";
}

std::shared_ptr<Label> makeText(const std::string& s, float size, Color4B color) {
    auto label = Label::createWithTTF(s, "fonts/po.ttf", size);
    label->setTextColor(color);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

}  // namespace

std::shared_ptr<Scene> RekamSuara::createScene() { return makeSceneWith<RekamSuara>(); }

bool RekamSuara::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("Rekam Suara");
    vs_ = Director::getInstance()->getVisibleSize();
    // The layout is drawn for 1280 x 768, and d_ is the shift that centres it on the real screen.
    // A visible width of 1366 gives 43; a narrower one than 1280 gives a negative shift.
    d_ = {(vs_.width - 1280.f) * 0.5f, (vs_.height - 768.f) * 0.5f};
    setKeyboardEnabled(true);
    MyAudioManager::getInstance()->stopAllSfx();

    addChild(settings::visibleBackground(vs_));
    auto panel = Sprite::create("menu/setting/white.png");
    panel->setPosition(vs_.width * 0.5f, d_.y + 360.f);
    addChild(panel);

    auto title = makeText("Rekam Suara", 46, {255, 255, 255, 255});
    title->enableOutline(kOutline, 5);
    title->setPosition(vs_.width * 0.5f, d_.y + 700.f);
    addChild(title);

    auto back = Button::create("stage/b_back.png");
    const Size b = back->getContentSize();
    back->setPosition(b.width * 0.5f + 5.f, vs_.height - b.height * 0.5f - 5.f);
    back->setName("b_back");
    back->addClickEventListener([this](Node*) { backClicked(); });
    addChild(back);

    // The progress strip: how many of the 196 items have a recorded voice.
    auto strip = DrawNode::create();
    // The node sits at the strip's left end, because refreshProgress draws from x = 0 to the
    // right. The meter below is placed the same way.
    strip->setPosition(vs_.width * 0.5f - kStripWidth * 0.5f, d_.y + 562.f);
    progress_ = strip.get();
    addChild(strip);
    auto stripText = makeText("", 22, kInk);
    stripText->setPosition(vs_.width * 0.5f, d_.y + 540.f);
    stripText->setName("progress");
    progressText_ = stripText.get();
    addChild(stripText);

    // The card, as the child sees it, and what to say.
    auto card = Node::create();
    card->setPosition(d_.x + 390.f, d_.y + 345.f);
    card_ = card.get();
    addChild(card);
    auto which = makeText("", 24, kInk);
    which->setPosition(d_.x + 390.f, d_.y + 500.f);
    which->setName("item");
    which_ = which.get();
    addChild(which);
    auto say = makeText("", 40, kInk);
    say->setPosition(d_.x + 390.f, d_.y + 195.f);
    say->setName("say");
    say_ = say.get();
    addChild(say);

    rekam_ = addButton("rekam/b_rekam.png", "b_rekam", "Rekam", {d_.x + 805.f, d_.y + 410.f}, &RekamSuara::rekamClicked);
    // The text wraps at 440 and hangs from its top edge, so longer messages grow downwards, away
    // from the buttons.
    auto status = Label::createWithTTF("", "fonts/po.ttf", 24, {440.f, 0.f}, TextHAlign::Center, TextVAlign::Top);
    status->setTextColor(kInk);
    status->setAnchorPoint({0.5f, 1.0f});
    status->setPosition(d_.x + 850.f, d_.y + 300.f);
    status->setName("status");
    status_ = status.get();
    addChild(status);
    auto meter = DrawNode::create();
    meter->setPosition(d_.x + 805.f - kMeterWidth * 0.5f, d_.y + 240.f);
    meter_ = meter.get();
    addChild(meter);

    putar_ = addButton("rekam/b_putar.png", "b_putar", "Dengar", {d_.x + 680.f, d_.y + 410.f}, &RekamSuara::putarClicked);
    // Save takes the same place as the record button. setStage never shows both: this one belongs
    // to Review, the other to Ready, Refused and Stopped.
    simpan_ = addButton("rekam/b_simpan.png", "b_simpan", "Simpan", {d_.x + 805.f, d_.y + 410.f},
                        &RekamSuara::simpanClicked);
    ulang_ = addButton("rekam/b_ulang.png", "b_ulang", "Ulangi", {d_.x + 930.f, d_.y + 410.f}, &RekamSuara::ulangClicked);
    lewati_ = addButton("rekam/b_lewati.png", "b_lewati", "Lewati", {d_.x + 1070.f, d_.y + 410.f},
                        &RekamSuara::lewatiClicked);
    const bool on = RecordedVoices::enabled();
    suara_ = addButton(on ? "rekam/b_suara-on.png" : "rekam/b_suara-off.png", "b_suara",
                       on ? "Suara rekaman nyala" : "Suara rekaman mati", {vs_.width - 110.f, vs_.height - 75.f},
                       &RekamSuara::suaraClicked);

    // Placed from the width of the back button, so that the pack buttons start to the right of it.
    impor_ = addButton("rekam/b_impor.png", "b_impor", "Ambil paket", {b.width + 75.f, vs_.height - 60.f},
                       &RekamSuara::imporClicked);
    ekspor_ = addButton("rekam/b_ekspor.png", "b_ekspor", "Bagikan paket", {b.width + 245.f, vs_.height - 60.f},
                        &RekamSuara::eksporClicked);

    addButton("rekam/b_hapus.png", "b_hapus", "Hapus semua", {vs_.width - 285.f, vs_.height - 60.f},
              &RekamSuara::hapusClicked);

    auto& mic = Engine::get().capture();
    engine::log("rekam: microphone %s%s", mic.name(), mic.available() ? "" : " (none)");
    // A pack chosen after its screen was left would stay in the browser's storage.
    if (Engine::get().userFiles().available()) std::remove(packFile().c_str());
    // Start at the first item without a recorded voice.
    auto& voices = RecordedVoices::get();
    const auto& items = RecordedVoices::items();
    int first = 0;
    while (first < static_cast<int>(items.size()) && voices.has(items[static_cast<size_t>(first)].key)) ++first;
    // When every item has a voice, the loop ends one past the last index, and the screen starts at
    // item 0. This call and setStage write to the labels, buttons and drawing nodes made above, so
    // they must come after them.
    showItem(first < static_cast<int>(items.size()) ? first : 0);
    setStage(mic.available() ? Stage::Ready : Stage::NoMicrophone);
    // Without this update would not run, and neither a take nor a file choice would ever come to
    // an end.
    scheduleUpdate();
    return true;
}

// Makes a button with its caption below it and ties it to a method of this screen. The layer owns
// the button through addChild; the returned pointer is only for showing, hiding or changing it
// later. The caption is a child named after the button with "_label" added, and suaraClicked finds
// it by that name.
Button* RekamSuara::addButton(const std::string& picture, const std::string& name, const std::string& caption,
                              Vec2 at, void (RekamSuara::*handler)()) {
    auto button = Button::create(picture);
    button->setName(name);
    button->setPosition(at);
    button->addClickEventListener([this, handler](Node*) { (this->*handler)(); });
    auto label = Label::createWithTTF(caption, "fonts/po.ttf", 20, {170.f, 0.f}, TextHAlign::Center, TextVAlign::Top);
    label->setTextColor(kInk);
    label->setName(name + "_label");
    label->setAnchorPoint({0.5f, 1.0f});
    label->setPosition(button->getContentSize().width * 0.5f, -2.f);
    button->addChild(label);
    Button* raw = button.get();
    addChild(button);
    return raw;
}

void RekamSuara::showItem(int index) {
    const auto& items = RecordedVoices::items();
    // Wraps in both directions, so callers can pass index_ + 1 without a check. With 196 items,
    // 196 becomes 0 and -1 becomes 195. The list must not be empty, as its size is the divisor.
    index_ = (index % static_cast<int>(items.size()) + static_cast<int>(items.size())) % static_cast<int>(items.size());
    const VoiceItem& item = items[static_cast<size_t>(index_)];
    card_->removeAllChildren();
    auto letter = Sprite::create(tables::letterPicture(item.letter));
    letter->setScale(kCardScale);
    card_->addChild(letter);
    if (!item.mark.empty()) {
        auto mark = Sprite::create(markPicture(item.mark));
        mark->setScale(0.9f * kCardScale);
        const bool below = item.mark == "Kasrah" || item.mark == "Kasratain";
        // The letter stands at the card's origin, hence the {0, 0}. Its size is passed unscaled
        // along with the scale, but the mark's height is passed already scaled.
        mark->setPosition(learn::markBesideLetter({0.f, 0.f}, letter->getContentSize(), kCardScale,
                                                  mark->getContentSize().height * mark->getScaleY(), below));
        card_->addChild(mark);
    }
    char where[96];
    if (item.mark.empty())
        std::snprintf(where, sizeof where, "Nama huruf %d dari 28", item.letter);
    else
        std::snprintf(where, sizeof where, "%s: %d dari 28", markName(item.mark), item.letter);
    which_->setString(where);
    say_->setString("Ucapkan: " + item.text);
    // Comes after index_ is set, because the progress text also says whether the item now shown
    // has a voice.
    refreshProgress();
}

void RekamSuara::refreshProgress() {
    auto& voices = RecordedVoices::get();
    const int total = static_cast<int>(RecordedVoices::items().size());
    // The count takes in kept takes that are still being finished, so a save shows on the strip at
    // once.
    const int n = voices.countWithPending();
    progress_->clear();
    progress_->drawSolidRect({0.f, 0.f}, {kStripWidth, kStripHeight}, kTrack);
    // The float comes first in the product, so nothing is lost to whole-number division: 49 of 196
    // fills 140 of the 560.
    if (n > 0) progress_->drawSolidRect({0.f, 0.f}, {kStripWidth * n / total, kStripHeight}, kFill);
    progressText_->setString(_Helper::ToString(n) + " dari " + _Helper::ToString(total) + " suara sudah direkam" +
                             (voices.has(RecordedVoices::items()[static_cast<size_t>(index_)].key)
                                  ? " (yang ini sudah)"
                                  : ""));
}

// The one place where stage_ changes, so that buttons, meter and status text stay in step with it.
// It writes the stage's own text, so a caller with a message of its own must set that afterwards,
// as microphoneStopped and hapusClicked do. For Refused, take_ must already hold the new verdict,
// because the reason is read from it.
void RekamSuara::setStage(Stage stage) {
    stage_ = stage;
    const bool review = stage == Stage::Review;
    rekam_->setVisible(stage == Stage::Ready || stage == Stage::Refused || stage == Stage::Stopped);
    putar_->setVisible(review);
    simpan_->setVisible(review);
    ulang_->setVisible(review);
    // Skipping is hidden in the same two stages in which lewatiClicked ignores a tap.
    lewati_->setVisible(stage != Stage::NoMicrophone && stage != Stage::Listening);
    meter_->clear();
    switch (stage) {
        case Stage::Ready: status_->setTextColor(kInk); status_->setString("Ketuk mikrofon, lalu ucapkan."); break;
        case Stage::Listening: status_->setTextColor(kInk); status_->setString("Mendengarkan..."); break;
        case Stage::Review: status_->setTextColor(kInk); status_->setString("Bagus! Dengarkan, lalu simpan."); break;
        case Stage::Refused:
            status_->setTextColor(kCoral);
            status_->setString(std::string(voicetake::reasonText(take_.verdict)) + " Coba lagi.");
            break;
        case Stage::Stopped: status_->setTextColor(kCoral); break;  // the reason comes from microphoneStopped
        case Stage::NoMicrophone:
            status_->setTextColor(kCoral);
            status_->setString("Mikrofon tidak tersedia di perangkat ini. Suara guru bisa diambil dari paket suara.");
            break;
    }
}

// Starts a take from one of the three stages that show the record button. Sounds are stopped
// first, so that the microphone does not pick up a voice still playing.
void RekamSuara::rekamClicked() {
    confirmRemove_ = false;
    if (stage_ != Stage::Ready && stage_ != Stage::Refused && stage_ != Stage::Stopped) return;
    MyAudioManager::getInstance()->stopAllSfx();
    auto& mic = Engine::get().capture();
    if (!mic.start()) {
        engine::logWarning("rekam: the microphone does not start: %s", mic.unavailableReason().c_str());
        // No handler leads out of this stage, so it lasts until the screen is opened again. Packs
        // can still be taken in and shared.
        setStage(Stage::NoMicrophone);
        return;
    }
    // Each take gets a fresh listener, made after the start with the rate the microphone then
    // reports.
    listener_.emplace(mic.sampleRate());
    setStage(Stage::Listening);
}

void RekamSuara::update(float dt) {
    // Polled before the stage is checked, since a pack can be chosen while no take is running.
    if (choosing_) pollChooser();
    if (stage_ != Stage::Listening || !listener_) return;
    auto& mic = Engine::get().capture();
    // finishTake leaves Listening in the same call in which it stops the microphone, so a capture
    // found ended here was ended by something else.
    if (!mic.capturing()) {
        microphoneStopped();
        return;
    }
    // A browser asks the parent first: nothing is heard until it is allowed.
    const char* doing = mic.waiting() ? "Izinkan mikrofon di browser, lalu ucapkan." : "Mendengarkan...";
    // The text is set only when it changes, not on each frame.
    if (status_->getString() != doing) status_->setString(doing);
    if (mic.waiting()) return;
    listener_->feed(mic.read(dt));
    meter_->clear();
    meter_->drawSolidRect({0.f, 0.f}, {kMeterWidth, kMeterHeight}, kTrack);
    // The bar grows with the level: 0.5 fills 100 of the 200.
    meter_->drawSolidRect({0.f, 0.f}, {kMeterWidth * listener_->level(), kMeterHeight}, kLevel);
    // finishTake resets listener_, so nothing after this line may use it.
    if (listener_->done()) finishTake();
}

// Ends the take once the listener has heard enough. The microphone is stopped first, then makeGood
// trims and judges the samples. The listener is needed up to the log line and is let go only after
// it.
void RekamSuara::finishTake() {
    auto& mic = Engine::get().capture();
    const int rate = mic.sampleRate();
    mic.stop();
    take_ = voicetake::makeGood(listener_->heard(), rate);
    const std::string& key = RecordedVoices::items()[static_cast<size_t>(index_)].key;
    // The number of samples over the rate gives the seconds kept, and the max keeps a rate of 0
    // from dividing by zero.
    engine::log("rekam: %s %s: %.2f s heard, %.2f s kept, trimmed %.2f + %.2f s, %.1f LUFS, %.1f dBTP", key.c_str(),
                voicetake::verdictName(take_.verdict), listener_->seconds(),
                static_cast<double>(take_.samples.size()) / std::max(rate, 1), take_.trimmedStart, take_.trimmedEnd,
                take_.loudness, take_.truePeak);
    listener_.reset();
    if (take_.verdict != voicetake::Verdict::Kept) {
        setStage(Stage::Refused);
        return;
    }
    review_ = RecordedVoices::get().writeReview(take_.samples, take_.sampleRate);
    // The stage must change before the playback, because putarClicked does nothing outside Review.
    // It also stays silent if writeReview gave back an empty name.
    setStage(Stage::Review);
    putarClicked();
}

void RekamSuara::microphoneStopped() {
    auto& mic = Engine::get().capture();
    const CaptureFailure why = mic.failure();
    engine::logWarning("rekam: the take stopped before its end: %s",
                       why == CaptureFailure::None ? "the app went to the background" : mic.unavailableReason().c_str());
    listener_.reset();
    // setStage colours the status for Stopped but leaves its text alone, so the switch below has
    // to fill it in for each cause.
    setStage(Stage::Stopped);
    switch (why) {
        case CaptureFailure::Denied:
            status_->setString("Izin mikrofon ditolak. Izinkan mikrofon untuk halaman ini di pengaturan browser, "
                               "lalu ketuk Rekam lagi.");
            break;
        case CaptureFailure::NoDevice:
            status_->setString("Mikrofon tidak ditemukan. Sambungkan mikrofon, lalu ketuk Rekam lagi. "
                               "Suara guru juga bisa diambil dari paket suara.");
            break;
        case CaptureFailure::Lost: status_->setString("Mikrofon terputus. Sambungkan lagi, lalu ketuk Rekam."); break;
        case CaptureFailure::None: status_->setString("Rekaman terhenti. Ketuk Rekam untuk mengulang."); break;
    }
}

void RekamSuara::putarClicked() {
    if (stage_ != Stage::Review || review_.empty()) return;
    MyAudioManager::getInstance()->stopAllSfx();
    MyAudioManager::getInstance()->playSfx(review_);
}

// Keeps the reviewed take under the key of the current item and moves on. The order matters: take_
// is handed over before it is emptied, and the key is used before showItem changes index_. After
// the last item the first one follows.
void RekamSuara::simpanClicked() {
    if (stage_ != Stage::Review) return;
    settings::playTouch();
    const std::string& key = RecordedVoices::items()[static_cast<size_t>(index_)].key;
    auto& voices = RecordedVoices::get();
    voices.keep(key, take_);
    voices.dropReview();
    review_.clear();
    take_ = {};
    showItem(index_ + 1);
    setStage(Stage::Ready);
}

void RekamSuara::ulangClicked() {
    if (stage_ != Stage::Review) return;
    RecordedVoices::get().dropReview();
    review_.clear();
    // Back to Ready first, because rekamClicked refuses to start from Review.
    setStage(Stage::Ready);
    rekamClicked();
}

void RekamSuara::lewatiClicked() {
    confirmRemove_ = false;
    if (stage_ == Stage::Listening || stage_ == Stage::NoMicrophone) return;
    settings::playTouch();
    // In Review a skip throws the unsaved take away. In the other stages that allow a skip it only
    // moves to the next item.
    RecordedVoices::get().dropReview();
    review_.clear();
    showItem(index_ + 1);
    setStage(Stage::Ready);
}

void RekamSuara::suaraClicked() {
    settings::playTouch();
    const bool on = !RecordedVoices::enabled();
    RecordedVoices::setEnabled(on);
    const char* picture = on ? "rekam/b_suara-on.png" : "rekam/b_suara-off.png";
    suara_->loadTextures(picture, picture, picture);
    // If no label is found under that name, the cast gives null and the caption stays as it is,
    // while the setting and the picture have changed.
    if (auto* label = dynamic_cast<Label*>(suara_->getChildByName("b_suara_label")))
        label->setString(on ? "Suara rekaman nyala" : "Suara rekaman mati");
}

// The pack lies beside the voices folder, not in it: "data/voices" gives "data/" plus the pack's
// name. With no slash in the folder, rfind + 1 wraps to 0 and the bare name is left. With no
// folder at all the result is empty, which callers take as having no place for a pack.
std::string RekamSuara::packFile() {
    const std::string& f = RecordedVoices::get().folder();
    return f.empty() ? std::string() : f.substr(0, f.rfind('/') + 1) + voicepack::kPackName;
}

void RekamSuara::imporClicked() {
    if (stage_ == Stage::Listening) return;
    settings::playTouch();
    // Where the platform has a chooser (the browser), the parent picks the
    // pack and it is copied into the data folder first.
    auto& chooser = Engine::get().userFiles();
    if (chooser.available() && !packFile().empty()) {
        // choose only opens the chooser. The result arrives later through pollChooser, which runs
        // as long as choosing_ is true.
        choosing_ = chooser.choose(".zip", packFile(), voicepack::kMaxPackBytes);
        status_->setTextColor(choosing_ ? kInk : kCoral);
        status_->setString(choosing_ ? "Pilih berkas paket suara (.zip)." : "Paket suara tidak bisa diambil.");
        return;
    }
    // Without a chooser the pack is expected to lie in the data folder already.
    takeIn(false);
}

void RekamSuara::pollChooser() {
    auto& chooser = Engine::get().userFiles();
    const UserFiles::State state = chooser.poll();
    if (state == UserFiles::State::Choosing) return;
    // Cleared before the result is handled, so that one choice is handled once. While the parent
    // is still choosing, the return above keeps it set.
    choosing_ = false;
    if (state == UserFiles::State::Chosen) {
        takeIn(true);
    } else if (state == UserFiles::State::Cancelled) {
        status_->setTextColor(kInk);
        status_->setString("Tidak ada paket suara yang dipilih.");
    } else if (state == UserFiles::State::Failed) {
        engine::logWarning("voices: the chosen pack is refused: %s", chooser.failure().c_str());
        status_->setTextColor(kCoral);
        status_->setString("Paket suara tidak bisa diambil.");
    }
}

// Imports the pack at packFile. chosen tells whose file it is: a copy made by the chooser is
// deleted even when the import fails, while a pack that the parent put there stays.
void RekamSuara::takeIn(bool chosen) {
    auto& voices = RecordedVoices::get();
    const std::string file = packFile();
    // With no folder the import is not tried and counts as failed.
    const bool ok = !file.empty() && voicepack::importFile(voices, file);
    // The chosen pack's copy has served: the takes are in the voices folder.
    if (chosen) {
        std::remove(file.c_str());
        Engine::get().noteDataWritten();
    }
    if (!ok) {
        status_->setTextColor(kCoral);
        status_->setString(chosen ? std::string("Paket suara tidak bisa diambil.")
                                  : std::string("Paket suara tidak bisa diambil. Letakkan ") + voicepack::kPackName +
                                        " di folder data aplikasi.");
        return;
    }
    status_->setTextColor(kInk);
    status_->setString("Paket suara sudah diambil.");
    // The pack may have brought voices, one for the item on the card among them, so the count and
    // the note are written again.
    refreshProgress();
}

void RekamSuara::eksporClicked() {
    if (stage_ == Stage::Listening) return;
    settings::playTouch();
    auto& voices = RecordedVoices::get();
    voices.flush();  // the take kept a moment ago goes in the pack too
    // count is asked after the flush, so a take saved just before is in it.
    if (voices.count() == 0 || voices.folder().empty()) {
        status_->setTextColor(kCoral);
        status_->setString("Belum ada suara rekaman untuk dibagikan.");
        return;
    }
    const std::string file = packFile();
    const bool ok = voicepack::exportFile(voices, file, "", voicepack::appVersion());
    status_->setTextColor(ok ? kInk : kCoral);
    // The browser saves it as a download; the copy in its storage is not kept.
    auto& files = Engine::get().userFiles();
    // The tests run in this order, so nothing is offered unless the export worked. If the offer
    // fails, the file stays and the message below names the data folder as its place.
    if (ok && files.available() && files.offer(file, voicepack::kPackName)) {
        std::remove(file.c_str());
        Engine::get().noteDataWritten();
        status_->setString(std::string("Paket suara diunduh: ") + voicepack::kPackName + ".");
        return;
    }
    status_->setString(ok ? std::string("Paket suara disimpan: ") + voicepack::kPackName + " di folder data aplikasi."
                          : std::string("Paket suara tidak bisa disimpan."));
}

void RekamSuara::hapusClicked() {
    if (stage_ == Stage::Listening) return;
    settings::playTouch();
    auto& voices = RecordedVoices::get();
    // Takes still being finished count here as well, so one saved a moment ago can be removed too.
    if (voices.countWithPending() == 0) {
        status_->setTextColor(kInk);
        status_->setString("Belum ada suara rekaman.");
        return;
    }
    // The first tap only asks and the second removes. Recording or skipping in between withdraws
    // the question.
    if (!confirmRemove_) {
        confirmRemove_ = true;
        status_->setTextColor(kCoral);
        status_->setString("Hapus semua suara rekaman? Ketuk sekali lagi untuk menghapus.");
        return;
    }
    confirmRemove_ = false;
    const bool ok = voices.removeAll();
    engine::log("rekam: every recorded voice removed%s", ok ? "" : " (some files stayed)");
    showItem(0);
    // Without a microphone the stage must stay as it is, or the record button would appear. The
    // message follows because setStage writes its own text.
    setStage(stage_ == Stage::NoMicrophone ? Stage::NoMicrophone : Stage::Ready);
    status_->setTextColor(kInk);
    status_->setString("Semua suara rekaman sudah dihapus.");
}

// Stops nothing itself: the microphone, the unsaved take and the takes still being finished are
// seen to in onExit.
void RekamSuara::backClicked() {
    settings::playTouch();
    Director::getInstance()->replaceScene(Setting::createScene());
}

void RekamSuara::onExit() {
    // Leaving mid-take lets the microphone go. The takes kept in the last
    // moments are finished here (a few milliseconds each), so the next screen
    // already plays them.
    auto& mic = Engine::get().capture();
    if (mic.capturing()) mic.stop();
    listener_.reset();
    auto& voices = RecordedVoices::get();
    // A take still in review was never passed to keep, so it is dropped. flush then finishes only
    // what the parent saved.
    voices.dropReview();
    voices.flush();
    Layer::onExit();
}

void RekamSuara::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) backClicked();
}
