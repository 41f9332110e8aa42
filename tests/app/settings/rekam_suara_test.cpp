// The recording screen from outside: reached from the settings, without a
// microphone it says so and offers the pack only; with the virtual one a take
// said into it is heard back, and leaving mid-take lets the microphone go and
// leaves no sound of the screen playing; who recorded is typed on the
// screen's keyboard and goes with the pack.
#include <cmath>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/button.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "headless/virtual_capture.h"
#include "settings/RekamSuara.h"
#include "settings/Setting.h"
#include "shell/RecordedVoices.h"
#include "shell/VoicePack.h"
#include "support/harness.h"

namespace {

using gametest::GameTest;

class RekamSuaraTest : public GameTest {
protected:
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
    std::string status() const {
        auto* label = dynamic_cast<engine::Label*>(h->findName("status"));
        return label ? label->getString() : "";
    }
};

}  // namespace

TEST_F(RekamSuaraTest, TheSettingsLeadHereAndBack) {
    h->run(Setting::createScene());
    h->advance(2.5);
    ASSERT_TRUE(h->tapName("b_rekam"));
    h->frames(1);
    EXPECT_EQ(h->rootClass(), "RekamSuara");
    h->key(engine::KeyCode::Back);
    h->frames(1);
    EXPECT_EQ(h->rootClass(), "Setting");
}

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
    h->clearEvents();
    h->advance(6.0);
    for (const auto& e : h->events("log")) EXPECT_EQ(e.str("text").rfind("rekam:", 0), std::string::npos) << e.str("text");
}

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
        std::vector<float> x(static_cast<size_t>(0.3 * 44100), 0.f);
        for (int i = 0; i < 20000; ++i) x.push_back(static_cast<float>(0.3 * std::sin(i * 0.03) * std::sin(i * 3.14159 / 20000)));
        x.resize(x.size() + 20000, 0.f);
        for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.3));
        ASSERT_TRUE(voices.keep("Fathah/4", voicetake::makeGood(x, 44100)));
        voices.flush();
    }
    h->run(RekamSuara::createScene());
    h->frames(1);
    ASSERT_TRUE(h->tapName("b_hapus"));
    EXPECT_NE(status().find("Ketuk sekali lagi"), std::string::npos) << status();
    EXPECT_TRUE(RecordedVoices::get().has("Fathah/4")) << "the first tap only asks";
    ASSERT_TRUE(h->tapName("b_hapus"));
    EXPECT_FALSE(RecordedVoices::get().has("Fathah/4"));
    EXPECT_NE(status().find("sudah dihapus"), std::string::npos) << status();
}

TEST_F(RekamSuaraTest, WhoRecordedIsTypedOnceAndTravelsWithThePack) {
    {
        auto& voices = RecordedVoices::get();
        std::vector<float> x(static_cast<size_t>(0.3 * 44100), 0.f);
        for (int i = 0; i < 20000; ++i) x.push_back(static_cast<float>(0.3 * std::sin(i * 0.03) * std::sin(i * 3.14159 / 20000)));
        x.resize(x.size() + 20000, 0.f);
        for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.3));
        ASSERT_TRUE(voices.keep("hijaiyah/2", voicetake::makeGood(x, 44100)));
        voices.flush();
    }
    h->run(RekamSuara::createScene());
    h->frames(1);
    auto shownBy = [&] { return dynamic_cast<engine::Label*>(h->findName("direkam_oleh"))->getString(); };
    EXPECT_EQ(shownBy(), "Tulis nama perekam");
    ASSERT_TRUE(h->tapName("b_direkam"));
    h->advance(0.3);
    for (const char* k : {"kb_B", "kb_U", "kb_spasi", "kb_A", "kb_N", "kb_I", "kb_selesai"}) ASSERT_TRUE(h->tapName(k)) << k;
    h->frames(1);
    EXPECT_EQ(shownBy(), "Direkam oleh: Bu Ani");
    EXPECT_EQ(h->engine().settings().getStringForKey("direkam_oleh"), "Bu Ani");

    // Back while typing closes the keyboard and keeps the name; the screen stays.
    ASSERT_TRUE(h->tapName("b_direkam"));
    h->advance(0.3);
    ASSERT_TRUE(h->tapName("kb_X"));
    h->key(engine::KeyCode::Back);
    h->frames(1);
    EXPECT_EQ(h->rootClass(), "RekamSuara");
    EXPECT_EQ(shownBy(), "Direkam oleh: Bu Ani");

    ASSERT_TRUE(h->tapName("b_ekspor"));
    const std::string& folder = RecordedVoices::get().folder();
    const std::string pack = folder.substr(0, folder.rfind('/') + 1) + voicepack::kPackName;
    const auto bytes = engine::FileUtils::readFile(pack);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(voicepack::check(*bytes).recordedBy, "Bu Ani");

    // Taken in where nobody has given a name yet: shown, and kept as who recorded.
    h->engine().settings().setStringForKey("direkam_oleh", "");
    h->run(RekamSuara::createScene());
    h->frames(1);
    ASSERT_TRUE(h->tapName("b_impor"));
    EXPECT_NE(status().find("direkam oleh Bu Ani"), std::string::npos) << status();
    EXPECT_EQ(shownBy(), "Direkam oleh: Bu Ani");
}
