// The teacher's own voices: a kept take is written compressed into the data
// folder off the main thread, found again by the next run, and played in place
// of its item's synthetic voice wherever the app plays that voice, while the
// other items stay synthetic and the settings switch can turn them all off.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "headless/mp3_duration.h"
#include "shell/MyAudioManager.h"
#include "shell/RecordedVoices.h"
#include "shell/VoiceTake.h"
#include "store/VorbisTakeEncoder.h"
#include "support/harness.h"

namespace {

// Follows a teacher's take from made-up samples through keep() and the encoder to a file on disk,
// and on to the path the audio manager really plays. keep() may leave the writing to a worker, so
// the tests call flush() before they rely on the file. RecordedVoices and the audio manager hold
// static state, which the fixture resets; a reset in the middle of a test stands for a new run on
// the same folder. What was played is read from the harness's events.
constexpr int kRate = 44100;

// Builds a 200 Hz tone that swells and fades, with 0.4 seconds of quiet before it and 0.5 after,
// then passes it through makeGood. For 0.5 seconds the input is 17640 + 22050 + 22050 = 61740
// samples.
voicetake::Take goodTake(double seconds) {
    std::vector<float> x(static_cast<size_t>(0.4 * kRate), 0.f);
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        x.push_back(
            static_cast<float>(0.3 * std::sin(3.14159 * t / seconds) * std::sin(2 * 3.14159 * 200 * t)));
    }
    x.resize(x.size() + static_cast<size_t>(0.5 * kRate), 0.f);
    // Lays a very faint signal, about 80 dB below full scale, over everything, so the quiet parts
    // aren't exact zeros.
    for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.7));
    return voicetake::makeGood(x, kRate);
}

class RecordedVoicesTest : public ::testing::Test {
protected:
    // The encoder is set after the reset and before any keep(). The harness is a member, so it
    // already exists here and outlives TearDown.
    void SetUp() override {
        MyAudioManager::resetForTesting();
        RecordedVoices::resetForTesting();
        RecordedVoices::setEncoder(std::make_unique<VorbisTakeEncoder>());
    }
    void TearDown() override {
        RecordedVoices::resetForTesting();
        RecordedVoices::setEncoder(nullptr);
    }
    // Lists the paths in the order they were played, so comparing with a whole vector also catches
    // an extra or swapped sound.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& e : h.events("audio-play")) out.push_back(e.str("path"));
        return out;
    }
    test::Harness h;
};

}  // namespace

TEST(VoiceItems, AreTheLetterNamesThenEverySyllable) {
    const auto& all = RecordedVoices::items();
    // 28 letter names and six marks of 28 syllables each: 196 items.
    ASSERT_EQ(all.size(), 28u + 6u * 28u);
    EXPECT_EQ(all[0].key, "hijaiyah/1");
    EXPECT_EQ(all[0].synthetic(), "sound/hijaiyah/1.mp3");
    EXPECT_EQ(all[28].key, "Fathah/1");
    EXPECT_EQ(all[28].text, "A");
    // Skips the 28 names and the 28 Fathah items; 4 more is the fifth Kasrah item, at index 60.
    EXPECT_EQ(all[28 + 28 + 4].key, "Kasrah/5");
    EXPECT_EQ(all[28 + 28 + 4].text, "JI");
    EXPECT_EQ(all.back().key, "Dummatain/28");
    EXPECT_EQ(RecordedVoices::item("Fathah/29"), nullptr);
}

TEST_F(RecordedVoicesTest, AKeptTakeIsWrittenAsOggVorbisAndFoundByTheNextRun) {
    // Real-time runs write on the worker; fixed-step runs at once, so scripted runs agree on every machine.
    for (const bool fixedStep : {false, true}) {
        SCOPED_TRACE(fixedStep ? "fixed step" : "real time");
        RecordedVoices::resetForTesting();
        // Both rounds share one harness and folder, so the take of the first must go before the
        // second counts from zero.
        std::filesystem::remove_all(h.settingsDir() + "/voices");
        h.engine().director().setFixedStep(fixedStep);
        auto& voices = RecordedVoices::get();
        ASSERT_FALSE(voices.folder().empty());
        const auto take = goodTake(0.5);
        ASSERT_EQ(take.verdict, voicetake::Verdict::Kept);
        ASSERT_TRUE(voices.keep("Fathah/2", take));
        EXPECT_FALSE(voices.keep("Fathah/29", take)) << "no such item";
        if (fixedStep) {
            EXPECT_EQ(RecordedVoices::get().count(), 1) << "written before the next frame";
        }
        // Holds in both modes: the take counts as soon as keep() accepts it, whether or not the
        // worker has written it.
        EXPECT_EQ(voices.countWithPending(), 1);
        // From here on the file must be there, so the checks below don't depend on the worker's
        // speed.
        voices.flush();
        ASSERT_TRUE(voices.has("Fathah/2"));
        EXPECT_EQ(voices.count(), 1);
        const auto bytes = engine::FileUtils::readFile(voices.fileOf("Fathah/2"));
        ASSERT_TRUE(bytes);
        // Every Ogg page begins with these four bytes.
        EXPECT_EQ(bytes->compare(0, 4, "OggS"), 0);
        const auto length = engine::oggVorbisLength(*bytes);
        ASSERT_TRUE(length);
        EXPECT_EQ(length->sampleRate, kRate);
        // 0.002 seconds is about 88 samples at this rate, so the encoder may neither cut nor pad
        // the take noticeably.
        EXPECT_NEAR(length->seconds(), static_cast<double>(take.samples.size()) / kRate, 0.002);
        // Two bytes a sample is the size as 16-bit PCM, and the file must stay below a quarter of
        // it: under 11025 bytes for 22050 samples.
        EXPECT_LT(bytes->size(), take.samples.size() * 2 / 4) << "compressed, not PCM";

        RecordedVoices::resetForTesting();  // a new run on the same folder
        auto& again = RecordedVoices::get();
        EXPECT_TRUE(again.has("Fathah/2"));
        EXPECT_NEAR(again.stored().at("Fathah/2").loudness, voicetake::kTargetLufs, 0.5);
    }
}

TEST_F(RecordedVoicesTest, RecordedItemsPlayTheirTakeAndTheOthersStaySynthetic) {
    auto& voices = RecordedVoices::get();
    ASSERT_TRUE(voices.keep("hijaiyah/5", goodTake(0.6)));
    ASSERT_TRUE(voices.keep("Kasrah/5", goodTake(0.4)));
    voices.flush();
    auto& audio = *MyAudioManager::getInstance();
    // Callers keep asking for the synthetic .mp3 path; the swap to the .ogg happens inside the
    // audio manager. Fathah/5 shows that the mark counts as well as the number, and touch.mp3 that
    // a sound which is no item passes unchanged.
    audio.playSfx("sound/hijaiyah/5.mp3");
    audio.playSfx("sound/Kasrah/5.mp3");
    audio.playSfx("sound/Fathah/5.mp3");
    audio.playSfx("sound/touch.mp3");
    EXPECT_EQ(played(), (std::vector<std::string>{"sound/hijaiyah/5.ogg", "sound/Kasrah/5.ogg",
                                                  "sound/Fathah/5.mp3", "sound/touch.mp3"}));
    // The take is played for its real length, as a synthetic voice is.
    int ended = 0;
    // Passed by reference below, so it is kept in a local that lives until the callback has come.
    auto owner = engine::Node::create();
    audio.stopAllSfx();
    audio.playSfxWithCallback("sound/Kasrah/5.mp3", *owner, [&](int, const std::string&) { ++ended; });
    // Stops 0.05 seconds short of the stored length, then goes 0.05 past it, so the callback must
    // come at the take's own end.
    h.advance(voices.stored().at("Kasrah/5").seconds - 0.05);
    EXPECT_EQ(ended, 0);
    h.advance(0.1);
    EXPECT_EQ(ended, 1);

    h.clearEvents();
    RecordedVoices::setEnabled(false);
    audio.playSfx("sound/hijaiyah/5.mp3");
    EXPECT_EQ(played(), std::vector<std::string>{"sound/hijaiyah/5.mp3"});
    EXPECT_TRUE(voices.has("hijaiyah/5")) << "switched off, not deleted";
    // Switched on again before the removal, so the synthetic voice below can only come from the
    // missing take and not from the switch.
    RecordedVoices::setEnabled(true);
    h.clearEvents();
    ASSERT_TRUE(voices.removeAll());
    audio.playSfx("sound/hijaiyah/5.mp3");
    EXPECT_EQ(played(), std::vector<std::string>{"sound/hijaiyah/5.mp3"});
    // An item without a take has an empty path.
    EXPECT_EQ(voices.fileOf("hijaiyah/5"), "");
}

TEST_F(RecordedVoicesTest, ATakeWhoseFileWentMissingFallsBackToTheSyntheticVoice) {
    auto& voices = RecordedVoices::get();
    ASSERT_TRUE(voices.keep("Dummah/7", goodTake(0.4)));
    voices.flush();
    const std::string file = voices.fileOf("Dummah/7");
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // The file was deleted behind the object's back; the reset makes the next use read the folder
    // afresh, as a new run would.
    RecordedVoices::resetForTesting();
    h.clearEvents();
    MyAudioManager::getInstance()->playSfx("sound/Dummah/7.mp3");
    EXPECT_EQ(played(), std::vector<std::string>{"sound/Dummah/7.mp3"});
    int warnings = 0;
    for (const auto& e : h.events("log"))
        if (e.str("text").find("the take of Dummah/7 is missing") != std::string::npos) ++warnings;
    // One play gives exactly one warning, and the child still hears the synthetic voice.
    EXPECT_EQ(warnings, 1);
}
