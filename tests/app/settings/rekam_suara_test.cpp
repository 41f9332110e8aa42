// The recording screen from outside: reached from the settings, without a
// microphone it says so and offers the pack only; with the virtual one a take
// said into it is heard back, and leaving mid-take lets the microphone go and
// leaves no sound of the screen playing. A microphone that asks the parent
// first (a browser's) is waited for, and one refused, missing or gone is
// said in words and asked again at the next tap. Where the platform has a
// file chooser (a browser's), the pack is picked there and offered as a
// download.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/button.h"
#include "engine/label.h"
#include "headless/virtual_capture.h"
#include "settings/RekamSuara.h"
#include "settings/Setting.h"
#include "shell/GameApp.h"
#include "shell/RecordedVoices.h"
#include "shell/VoicePack.h"
#include "support/harness.h"

namespace {

using gametest::GameTest;
using engine::CaptureFailure;

// A browser's microphone as the screen meets it: each start waits for the
// parent's answer, which the test gives; granted, it hears a quiet room.
class AskingMicrophone final : public engine::CaptureBackend {
public:
    const char* name() const override { return "asking"; }
    bool available() const override { return true; }
    std::string unavailableReason() const override { return reason; }
    int sampleRate() const override { return 48000; }
    // Returns true before the parent has answered. The mix of on set and granted unset is what
    // waiting() reports, so the screen has to tell a pending question from a running take. Each
    // start also wipes the last grant and failure, so a retry begins unanswered.
    bool start() override {
        ++starts;
        on = true, granted = false, why = CaptureFailure::None;
        return true;
    }
    // Unlike end(), a stop clears the failure too, so a microphone the screen let go of by itself
    // does not read as one that failed.
    void stop() override { on = false, granted = false, why = CaptureFailure::None; }
    bool capturing() const override { return on; }
    bool waiting() const override { return on && !granted; }
    CaptureFailure failure() const override { return why; }
    // Nothing is heard until the test grants the microphone. Adding 0.5 rounds to the nearest
    // whole sample: a dt of 1/60 s gives 800 of them. The phase comes from heard, which runs on
    // from one block to the next, so the faint sine (peak 0.0003) has no jump at a block's edge.
    std::vector<float> read(double dt) override {
        if (!on || !granted) return {};
        std::vector<float> room(static_cast<size_t>(dt * 48000 + 0.5));
        for (size_t i = 0; i < room.size(); ++i) room[i] = static_cast<float>(0.0003 * std::sin(0.7 * double(heard++)));
        return room;
    }
    // Ends the capture from the device's side, as a refusal or an unplugged microphone would. The
    // line given here comes back through unavailableReason(), and the tests expect to find it word
    // for word in the logged warning.
    void end(CaptureFailure failure, std::string line) { on = false, why = failure, reason = std::move(line); }

    // The tests set granted directly to play the parent's answer; on changes only through start(),
    // stop() and end().
    bool on = false, granted = false;
    CaptureFailure why = CaptureFailure::None;
    std::string reason;
    // Counts over the whole life of the object and is not cleared by stop(), so a value of 2
    // proves that a later tap asked again.
    int starts = 0;
    long heard = 0;
};

// A browser's file chooser and downloads: the test answers each choice;
// a chosen file's bytes are copied where the app asked.
class ChoosingFiles final : public engine::UserFiles {
public:
    bool available() const override { return true; }
    // Only notes the request and returns at once; no file exists yet when it does. The size limit
    // is recorded for the test to compare and is not enforced here.
    bool choose(const std::string& extension, const std::string& destination, size_t maxBytes) override {
        asked.push_back(extension);
        to = destination, limit = maxBytes, open = true;
        return true;
    }
    // Gives Idle with no choice open and Choosing until the test sets an answer, then hands that
    // answer over exactly once. The exchange puts answer back to Choosing and open falls, so the
    // next poll is Idle and the next choose() starts unanswered.
    State poll() override {
        if (!open || answer == State::Choosing) return open ? State::Choosing : State::Idle;
        open = false;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the caller sees Chosen.
        if (answer == State::Chosen) std::ofstream(to, std::ios::binary) << chosenBytes;
        return std::exchange(answer, State::Choosing);
    }
    std::string failure() const override { return "big.zip is 30000000 bytes, over 25165824"; }
    // Copies the bytes during the call, because the app's file is expected to be gone right after
    // the export; reading the path later would find nothing.
    bool offer(const std::string& path, const std::string& name) override {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        offered.push_back({name, bytes.str()});
        return true;
    }

    std::vector<std::string> asked;
    std::string to, chosenBytes;
    size_t limit = 0;
    bool open = false;
    State answer = State::Choosing;
    std::vector<std::pair<std::string, std::string>> offered;
};

// Backends are handed over through the HarnessConfig when a harness is built, so each with...
// helper throws away the harness GameTest made and builds another. Call a helper before running a
// scene, since whatever ran in the old harness is lost.
class RekamSuaraTest : public GameTest {
protected:
    // The harness, with its scene and engine, goes before the recorded voices are reset; the
    // helpers below keep the same order.
    void TearDown() override {
        h.reset();
        RecordedVoices::resetForTesting();
    }
    void withMicrophone() {
        h.reset();
        RecordedVoices::resetForTesting();
        test::HarnessConfig config;
        config.backends = [](engine::EngineConfig& c) { c.capture = std::make_unique<engine::VirtualCaptureBackend>(); };
        h = std::make_unique<test::Harness>(config);
    }
    // A lambda holding a unique_ptr cannot be copied, which std::function requires, so the pointer
    // travels inside a shared_ptr. It is moved out when the config is applied, and a second use of
    // the same config would hand over null. The returned pointer owns nothing and dies with this
    // harness.
    ChoosingFiles* withChooser() {
        h.reset();
        RecordedVoices::resetForTesting();
        auto files = std::make_shared<std::unique_ptr<ChoosingFiles>>(std::make_unique<ChoosingFiles>());
        ChoosingFiles* raw = files->get();
        test::HarnessConfig config;
        config.backends = [files](engine::EngineConfig& c) { c.userFiles = std::move(*files); };
        h = std::make_unique<test::Harness>(config);
        return raw;
    }
    // Builds a take that passes as a voice: about 0.3 s of silence (13230 samples at 44100 Hz),
    // 20000 samples of tone, then 20000 of silence, some 1.2 s in all. The second sine is an
    // envelope that is 0 at the first sample, 1 at sample 10000 and near 0 at the last, so the
    // tone starts and ends without a click. A ripple of 0.0001 over everything keeps the silence
    // from being exact zeros.
    static voicetake::Take aTake() {
        std::vector<float> x(static_cast<size_t>(0.3 * 44100), 0.f);
        for (int i = 0; i < 20000; ++i) x.push_back(static_cast<float>(0.3 * std::sin(i * 0.03) * std::sin(i * 3.14159 / 20000)));
        x.resize(x.size() + 20000, 0.f);
        for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.3));
        return voicetake::makeGood(x, 44100);
    }
    // Same hand-over as withChooser(). The returned pointer is for playing the parent's part, and
    // the next call that rebuilds h makes it dangle.
    AskingMicrophone* withAskingMicrophone() {
        h.reset();
        RecordedVoices::resetForTesting();
        auto mic = std::make_unique<AskingMicrophone>();
        AskingMicrophone* raw = mic.get();
        test::HarnessConfig config;
        auto shared = std::make_shared<std::unique_ptr<AskingMicrophone>>(std::move(mic));
        config.backends = [shared](engine::EngineConfig& c) { c.capture = std::move(*shared); };
        h = std::make_unique<test::Harness>(config);
        return raw;
    }
    // A missing label gives an empty string, so a search in it fails as an ordinary expectation
    // instead of crashing the test.
    std::string status() const {
        auto* label = dynamic_cast<engine::Label*>(h->findName("status"));
        return label ? label->getString() : "";
    }
};

}  // namespace

TEST_F(RekamSuaraTest, TheSettingsLeadHereAndBack) {
    h->run(Setting::createScene());
    // The settings buttons drop in first; 2.5 s is past the 2.1 s after which they are found in
    // their places.
    h->advance(2.5);
    ASSERT_TRUE(h->tapName("b_rekam"));
    h->frames(1);
    EXPECT_EQ(h->rootClass(), "RekamSuara");
    h->key(engine::KeyCode::Back);
    h->frames(1);
    EXPECT_EQ(h->rootClass(), "Setting");
}

// Uses the harness as GameTest made it, with no capture backend put in. The record and skip
// buttons are expected not to exist at all, rather than to be disabled.
TEST_F(RekamSuaraTest, WithoutAMicrophoneItSaysSoAndOffersThePackOnly) {
    h->run(RekamSuara::createScene());
    h->frames(1);
    auto* screen = root<RekamSuara>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->stage(), RekamSuara::Stage::NoMicrophone);
    EXPECT_NE(status().find("Mikrofon tidak tersedia"), std::string::npos) << status();
    EXPECT_EQ(h->findName("b_rekam"), nullptr);
    EXPECT_EQ(h->findName("b_lewati"), nullptr);
    EXPECT_NE(h->findName("b_impor"), nullptr);
    // A pack that is not there: said on screen, nothing changes.
    ASSERT_TRUE(h->tapName("b_impor"));
    EXPECT_NE(status().find("tidak bisa diambil"), std::string::npos) << status();
    EXPECT_EQ(RecordedVoices::get().count(), 0);
}

TEST_F(RekamSuaraTest, LeavingMidTakeLetsTheMicrophoneGoAndNothingOfTheScreenPlaysOn) {
    withMicrophone();
    h->run(RekamSuara::createScene());
    h->frames(1);
    ASSERT_TRUE(h->tapName("b_rekam"));
    h->advance(0.5);
    EXPECT_EQ(root<RekamSuara>()->stage(), RekamSuara::Stage::Listening);
    EXPECT_TRUE(h->engine().capture().capturing());
    h->key(engine::KeyCode::Back);
    h->frames(2);
    EXPECT_EQ(h->rootClass(), "Setting");
    EXPECT_FALSE(h->engine().capture().capturing());
    // Cleared after leaving, so that only lines logged from the settings screen count. Six seconds
    // is more than the five in which a take of room noise is refused in the tests below, so a take
    // still running would have shown itself.
    h->clearEvents();
    h->advance(6.0);
    // rfind(prefix, 0) can match only at position 0, which makes it a "starts with" test; npos
    // means the line does not begin with the prefix.
    for (const auto& e : h->events("log")) EXPECT_EQ(e.str("text").rfind("rekam:", 0), std::string::npos) << e.str("text");
}

// No GameApp is launched here, and the take interrupted by the background still runs on to
// Refused. In the later test that launches one, the same interruption ends in Stopped.
TEST_F(RekamSuaraTest, BackgroundMidTakeAndDoubleTapsLeaveOneTake) {
    withMicrophone();
    h->run(RekamSuara::createScene());
    h->frames(1);
    ASSERT_TRUE(h->tapName("b_rekam"));
    h->background();
    h->advance(1.0);
    h->foreground();
    h->advance(5.0);  // room only: no voice is heard, the take is refused
    auto* screen = root<RekamSuara>();
    EXPECT_EQ(screen->stage(), RekamSuara::Stage::Refused);
    EXPECT_NE(status().find("tidak terdengar"), std::string::npos) << status();
    int takes = 0;
    // Each comparison adds 0 or 1. The space after the item's number matters: without it
    // "hijaiyah/10" would be counted as item 1.
    for (const auto& e : h->events("log")) takes += e.str("text").rfind("rekam: hijaiyah/1 ", 0) == 0;
    EXPECT_EQ(takes, 1);
    // Skip twice quickly: two items on, each tap its own step.
    ASSERT_TRUE(h->tapName("b_lewati"));
    ASSERT_TRUE(h->tapName("b_lewati"));
    EXPECT_EQ(screen->itemIndex(), 2);
}

TEST_F(RekamSuaraTest, RemovingEveryTakeAsksOnceMore) {
    {
        auto& voices = RecordedVoices::get();
        // The same signal as aTake(): silence, an enveloped tone, silence and a faint ripple. The
        // recording is kept before the screen is created, so the screen opens with something to
        // remove.
        std::vector<float> x(static_cast<size_t>(0.3 * 44100), 0.f);
        for (int i = 0; i < 20000; ++i) x.push_back(static_cast<float>(0.3 * std::sin(i * 0.03) * std::sin(i * 3.14159 / 20000)));
        x.resize(x.size() + 20000, 0.f);
        for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.3));
        ASSERT_TRUE(voices.keep("Fathah/4", voicetake::makeGood(x, 44100)));
        voices.flush();
    }
    h->run(RekamSuara::createScene());
    h->frames(1);
    // The harness has no microphone in this test, so removal is shown to work without one.
    ASSERT_TRUE(h->tapName("b_hapus"));
    EXPECT_NE(status().find("Ketuk sekali lagi"), std::string::npos) << status();
    EXPECT_TRUE(RecordedVoices::get().has("Fathah/4")) << "the first tap only asks";
    ASSERT_TRUE(h->tapName("b_hapus"));
    EXPECT_FALSE(RecordedVoices::get().has("Fathah/4"));
    EXPECT_NE(status().find("sudah dihapus"), std::string::npos) << status();
}

TEST_F(RekamSuaraTest, AMicrophoneThatAsksFirstIsWaitedForThenHeard) {
    auto* mic = withAskingMicrophone();
    h->run(RekamSuara::createScene());
    h->frames(1);
    ASSERT_TRUE(h->tapName("b_rekam"));
    // The parent takes their time with the browser's question: the take does not run out meanwhile.
    h->advance(8.0);
    EXPECT_EQ(root<RekamSuara>()->stage(), RekamSuara::Stage::Listening);
    EXPECT_NE(status().find("Izinkan mikrofon"), std::string::npos) << status();
    // Granting changes only the fake's flag; the screen has to notice it by itself, and gets two
    // frames to do so.
    mic->granted = true;
    h->frames(2);
    EXPECT_EQ(status(), "Mendengarkan...");
    h->advance(5.0);  // a quiet room: no voice, refused as a take
    EXPECT_EQ(root<RekamSuara>()->stage(), RekamSuara::Stage::Refused);
    // The refusal must also have stopped the capture, not just changed the text.
    EXPECT_FALSE(mic->capturing());
}

TEST_F(RekamSuaraTest, AMicrophoneRefusedMissingOrGoneIsSaidAndAskedAgainAtTheNextTap) {
    const struct {
        CaptureFailure failure;
        // Lost is the case with true: a microphone can only go away after it was given. The other
        // two end while the question is still open.
        bool granted;  // the end comes after the microphone was given
        const char* said;
    } cases[] = {
        {CaptureFailure::Denied, false, "Izin mikrofon ditolak"},
        {CaptureFailure::NoDevice, false, "Mikrofon tidak ditemukan"},
        {CaptureFailure::Lost, true, "Mikrofon terputus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // A fresh harness and microphone for each case, so the counts of starts and log lines
        // begin at zero and the pointer of the case before is no longer used.
        auto* mic = withAskingMicrophone();
        h->run(RekamSuara::createScene());
        h->frames(1);
        ASSERT_TRUE(h->tapName("b_rekam"));
        h->advance(0.5);
        mic->granted = c.granted;
        h->advance(0.5);
        mic->end(c.failure, "NotAllowedError: the test says no");
        h->frames(1);
        auto* screen = root<RekamSuara>();
        EXPECT_EQ(screen->stage(), RekamSuara::Stage::Stopped);
        EXPECT_NE(status().find(c.said), std::string::npos) << status();
        // Exactly one warning is expected: the failure stays set until the next start or stop, so
        // a screen that reported it on every frame would log it repeatedly.
        int warned = 0;
        for (const auto& e : h->events("log"))
            warned += e.str("text") == "warning: rekam: the take stopped before its end: NotAllowedError: the test says no";
        EXPECT_EQ(warned, 1);
        // Nothing is kept or logged as a take; the next tap asks again.
        for (const auto& e : h->events("log")) EXPECT_EQ(e.str("text").rfind("rekam: hijaiyah/1 ", 0), std::string::npos);
        EXPECT_EQ(screen->itemIndex(), 0);
        ASSERT_TRUE(h->tapName("b_rekam"));
        // One start from the first tap and one from this. start() clears the failure and the
        // grant, so the screen is back in Listening with the question open again.
        EXPECT_EQ(mic->starts, 2);
        EXPECT_EQ(screen->stage(), RekamSuara::Stage::Listening);
    }
}

TEST_F(RekamSuaraTest, TheAppInTheBackgroundLetsTheMicrophoneGoAndTheTakeIsRecordedAgain) {
    auto* mic = withAskingMicrophone();
    // The app is launched so that going to the background passes through its own handling; the
    // recording screen then replaces whatever scene the launch opened.
    GameApp app;
    ASSERT_TRUE(h->launch(app));
    h->director().replaceScene(RekamSuara::createScene());
    h->frames(2);
    ASSERT_EQ(h->rootClass(), "RekamSuara");
    ASSERT_TRUE(h->tapName("b_rekam"));
    mic->granted = true;
    h->advance(0.5);
    ASSERT_TRUE(mic->capturing());
    h->background();
    // No frame runs between background() and this check, so the microphone must be released within
    // that call; a release left to the next update would come too late.
    EXPECT_FALSE(mic->capturing()) << "a hidden page holds no microphone";
    h->foreground();
    h->frames(2);
    // Stopped rather than Refused: the parent is told that the recording broke off, not that no
    // voice was heard.
    EXPECT_EQ(root<RekamSuara>()->stage(), RekamSuara::Stage::Stopped);
    EXPECT_NE(status().find("Rekaman terhenti"), std::string::npos) << status();
    ASSERT_TRUE(h->tapName("b_rekam"));
    // start() has withdrawn the grant, so this shows the microphone being asked for again, not yet
    // being heard.
    EXPECT_TRUE(mic->capturing());
}

TEST_F(RekamSuaraTest, WhereThePlatformHasAChooserThePackIsPickedThereAndTheExportIsOffered) {
    auto* files = withChooser();
    h->run(RekamSuara::createScene());
    h->frames(1);
    // Export: offered as a download, and no copy stays behind.
    ASSERT_TRUE(RecordedVoices::get().keep("Fathah/4", aTake()));
    ASSERT_TRUE(h->tapName("b_ekspor"));
    ASSERT_EQ(files->offered.size(), 1u);
    EXPECT_EQ(files->offered[0].first, voicepack::kPackName);
    EXPECT_GT(files->offered[0].second.size(), 1000u);
    // One path serves both ways: the export writes its temporary copy here, and the chooser is
    // told to put the picked file here. Neither may remain afterwards.
    const std::string pack = h->settingsDir() + "/" + voicepack::kPackName;
    EXPECT_FALSE(std::ifstream(pack).good()) << "the download's copy is removed";
    EXPECT_NE(status().find("diunduh"), std::string::npos) << status();
    // Empties the recordings so that finding Fathah/4 below can only come from the imported pack.
    ASSERT_TRUE(RecordedVoices::get().removeAll());

    // Import: each tap opens the chooser; the answer comes frames later.
    struct Case {
        engine::UserFiles::State answer;
        std::string bytes;
        const char* said;
        bool kept;
    } cases[] = {
        {engine::UserFiles::State::Cancelled, "", "Tidak ada paket", false},
        {engine::UserFiles::State::Failed, "", "tidak bisa diambil", false},
        {engine::UserFiles::State::Chosen, "PK\x03\x04 not really a pack", "tidak bisa diambil", false},
        {engine::UserFiles::State::Chosen, files->offered[0].second, "sudah diambil", true},
    };
    // The cases share one screen and one store, so their order counts: the good pack comes last
    // because it leaves Fathah/4 behind, which the first three expect to be absent. Its bytes are
    // those captured from the export above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        h->clearEvents();
        ASSERT_TRUE(h->tapName("b_impor"));
        EXPECT_EQ(files->to, pack);
        EXPECT_EQ(files->limit, voicepack::kMaxPackBytes);
        EXPECT_NE(status().find("Pilih berkas"), std::string::npos) << status();
        // The answer is still Choosing for these 30 frames, so the screen must keep waiting
        // without giving up or changing its message.
        h->frames(30);
        EXPECT_NE(status().find("Pilih berkas"), std::string::npos) << "still choosing: " << status();
        files->answer = c.answer;
        files->chosenBytes = c.bytes;
        h->frames(2);
        EXPECT_NE(status().find(c.said), std::string::npos) << status();
        // Flushed before looking, so that the check does not depend on work still pending in the
        // store.
        RecordedVoices::get().flush();
        EXPECT_EQ(RecordedVoices::get().has("Fathah/4"), c.kept);
        EXPECT_FALSE(std::ifstream(pack).good()) << "the chosen pack's copy is not kept";
        int warnings = 0;
        for (const auto& e : h->events("log")) warnings += e.str("text").rfind("warning: ", 0) == 0;
        // The conditional binds loosest: a cancelled choice or a kept pack expects 0 warnings, the
        // others 1. Changing one's mind is no fault, while a failed choice and an unreadable pack
        // are each logged once.
        EXPECT_EQ(warnings, c.answer == engine::UserFiles::State::Cancelled || c.kept ? 0 : 1);
    }
    // One request for each of the four cases; a tap that opened the chooser twice would make the
    // list longer.
    EXPECT_EQ(files->asked, std::vector<std::string>(4, ".zip"));
}
