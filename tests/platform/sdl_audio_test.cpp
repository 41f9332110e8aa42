// SDL_mixer on the dummy audio driver: ends reach the caller of update()
// (the main thread) and only for sounds that ran out, pause is told from
// play, a dozen effects at once are all accepted, the theme loops.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/trace.h"
#include "sdl/sdl_audio.h"

using engine::AudioState;
using engine::SdlAudioBackend;

namespace {

const std::string kBeep = std::string(LM_TEST_DATA) + "/platform/beep_250ms.mp3";

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        audio_ = std::make_unique<SdlAudioBackend>();
        ASSERT_TRUE(audio_->isOpen()) << SDL_GetError();
    }
    void TearDown() override { audio_.reset(); }

    // Calls update() like a frame loop for `seconds` of wall time, gathering ends.
    std::vector<int> runFor(double seconds) {
        std::vector<int> ended;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            for (int id : audio_->update(1.0 / 60)) ended.push_back(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ended;
    }
    // Until `id` ends (or a generous limit passes); the ends seen on the way.
    std::vector<int> runUntilEnd(int id, double limit = 5.0) {
        std::vector<int> ended;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (std::chrono::steady_clock::now() < until) {
            for (int e : audio_->update(1.0 / 60)) ended.push_back(e);
            if (std::find(ended.begin(), ended.end(), id) != ended.end()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ended;
    }

    std::unique_ptr<SdlAudioBackend> audio_;
};

}  // namespace

// The mixer thread only queues; the end comes out of update() on this
// thread, once, and the sound then reads as stopped.
TEST_F(SdlAudioTest, NaturalEndIsReportedOnceThroughUpdate) {
    const int id = audio_->play(kBeep, false, 1.0f);
    ASSERT_NE(id, SdlAudioBackend::kInvalidId);
    EXPECT_EQ(audio_->state(id), AudioState::Playing);
    const auto ended = runUntilEnd(id);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), id), 1);
    EXPECT_EQ(audio_->state(id), AudioState::Stopped);
    EXPECT_TRUE(runFor(0.1).empty());
}

// A stop fires the mixer's call-back at once; that must never read as an
// end, neither for the stopped sound nor for the next one on its channel.
TEST_F(SdlAudioTest, StoppedSoundsNeverReportAnEnd) {
    const int a = audio_->play(kBeep, false, 1.0f);
    ASSERT_NE(a, SdlAudioBackend::kInvalidId);
    audio_->stop(a);
    EXPECT_EQ(audio_->state(a), AudioState::Stopped);
    const int b = audio_->play(kBeep, false, 1.0f);  // takes the freed channel
    ASSERT_NE(b, SdlAudioBackend::kInvalidId);
    // The halt's report is collected now and belongs to neither sound.
    EXPECT_TRUE(audio_->update(1.0 / 60).empty());
    EXPECT_EQ(audio_->state(b), AudioState::Playing);
    const auto ended = runUntilEnd(b);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), a), 0);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), b), 1);
    audio_->stop(b);  // already over: nothing happens
    EXPECT_TRUE(runFor(0.1).empty());
}

// Paused is its own state (the mixer counts a paused channel as playing),
// and a paused sound does not run out.
TEST_F(SdlAudioTest, PausedSoundsAreToldFromPlayingAndWait) {
    const int id = audio_->play(kBeep, false, 1.0f);
    ASSERT_NE(id, SdlAudioBackend::kInvalidId);
    audio_->pauseAll();
    EXPECT_EQ(audio_->state(id), AudioState::Paused);
    EXPECT_TRUE(runFor(0.6).empty());
    EXPECT_EQ(audio_->state(id), AudioState::Paused);
    audio_->resumeAll();
    EXPECT_EQ(audio_->state(id), AudioState::Playing);
    const auto ended = runUntilEnd(id);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), id), 1);
}

// A dozen effects at once are all played (the mixer's default of 8 would
// refuse the 9th), and each ends once.
TEST_F(SdlAudioTest, ADozenEffectsAtOnceAreAllPlayed) {
    std::vector<int> ids;
    for (int k = 0; k < 12; ++k) {
        const int id = audio_->play(kBeep, false, 0.2f);
        ASSERT_NE(id, SdlAudioBackend::kInvalidId) << "refused play " << k;
        ids.push_back(id);
    }
    std::vector<int> ended;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ended.size() < ids.size() && std::chrono::steady_clock::now() < until) {
        for (int e : audio_->update(1.0 / 60)) ended.push_back(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, ids);
}

// The looping theme keeps playing past its length, alongside effects, and
// stops without an end.
TEST_F(SdlAudioTest, LoopingThemePlaysOnAlongsideEffects) {
    const int theme = audio_->play(kBeep, true, 0.3f);
    ASSERT_NE(theme, SdlAudioBackend::kInvalidId);
    const int loopedEffect = audio_->play(kBeep, true, 1.0f);  // a second loop while the theme streams
    ASSERT_NE(loopedEffect, SdlAudioBackend::kInvalidId);
    const int effect = audio_->play(kBeep, false, 1.0f);
    const auto ended = runUntilEnd(effect);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), effect), 1);
    EXPECT_TRUE(runFor(0.4).empty());
    EXPECT_EQ(audio_->state(theme), AudioState::Playing);
    EXPECT_EQ(audio_->state(loopedEffect), AudioState::Playing);
    audio_->setVolume(theme, 0.1f);
    audio_->pauseAll();
    EXPECT_EQ(audio_->state(theme), AudioState::Paused);
    audio_->resumeAll();
    audio_->stop(theme);
    audio_->stop(loopedEffect);
    EXPECT_EQ(audio_->state(theme), AudioState::Stopped);
    EXPECT_TRUE(runFor(0.1).empty());
}

// A file that is not there is refused; after shutdown everything is.
TEST_F(SdlAudioTest, MissingFilesAndAClosedMixerRefuse) {
    EXPECT_EQ(audio_->play(std::string(LM_TEST_DATA) + "/platform/none.mp3", false, 1.0f),
              SdlAudioBackend::kInvalidId);
    audio_->shutdown();
    EXPECT_EQ(audio_->play(kBeep, false, 1.0f), SdlAudioBackend::kInvalidId);
}

// Through the engine's audio front: the end of an MP3 played by SDL_mixer
// reaches its finish call-back on the thread that runs the frames, inside
// a frame's update, with an "audio-end" report.
TEST(SdlAudioEngine, Mp3EndReachesItsCallBackOnTheMainThread) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    engine::FileUtils files;
    files.setSearchPaths({LM_TEST_DATA});
    engine::Trace trace;
    std::vector<engine::TraceEvent> events;
    trace.addListener([&](const engine::TraceEvent& e) { events.push_back(e); });
    auto backend = std::make_unique<SdlAudioBackend>();
    ASSERT_TRUE(backend->isOpen());
    engine::AudioEngine audio(std::move(backend), files, trace);

    const auto mainThread = std::this_thread::get_id();
    bool inFrame = false;
    int calls = 0;
    std::string path;
    const int id = audio.play("platform/beep_250ms.mp3");
    ASSERT_NE(id, engine::AudioEngine::kInvalidId);
    audio.setFinishCallback(id, [&](int endedId, const std::string& p) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_TRUE(inFrame);
        EXPECT_EQ(endedId, id);
        path = p;
        ++calls;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls == 0 && std::chrono::steady_clock::now() < until) {
        inFrame = true;
        audio.update(1.0 / 60);
        inFrame = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(path, "platform/beep_250ms.mp3");
    const auto end = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.ev == "audio-end"; });
    ASSERT_NE(end, events.end());
    EXPECT_EQ(end->num("id"), id);
    EXPECT_EQ(end->str("path"), "platform/beep_250ms.mp3");
    audio.shutdown();
}

// Decoded voices are held at the mix's width (mono: two bytes a sample at
// 44.1 kHz, half of what a stereo mix holds), decoded ahead by preload, and
// freed on release unless kept or still playing.
TEST_F(SdlAudioTest, DecodedSoundsAreMonoAndFreedUnlessKeptOrPlaying) {
    const std::string tone = std::string(LM_TEST_DATA) + "/audio/tone_1300ms.mp3";
    EXPECT_EQ(audio_->decodedBytes(), 0u);
    audio_->preload(kBeep);
    const size_t beep = audio_->decodedBytes();
    // 0.25 s at 44100 samples of 2 bytes, give or take the decoder's padding.
    EXPECT_GT(beep, 20000u);
    EXPECT_LT(beep, 30000u) << "held wider than the mono mix needs";
    audio_->preload(tone);
    EXPECT_GT(audio_->decodedBytes(), beep + 100000u);

    const int id = audio_->play(kBeep, false, 1.0f);
    ASSERT_NE(id, SdlAudioBackend::kInvalidId);
    audio_->releaseExcept({});
    EXPECT_EQ(audio_->decodedBytes(), beep) << "only the playing one stays";
    EXPECT_EQ(audio_->state(id), AudioState::Playing);
    const auto ended = runUntilEnd(id);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), id), 1);

    audio_->releaseExcept({kBeep});
    EXPECT_EQ(audio_->decodedBytes(), beep) << "a kept one stays";
    audio_->releaseExcept({});
    EXPECT_EQ(audio_->decodedBytes(), 0u);
    const int again = audio_->play(kBeep, false, 1.0f);  // decoded afresh
    EXPECT_NE(again, SdlAudioBackend::kInvalidId);
}

// A sound longer than the limit is streamed (nothing decoded) and its end
// reported once, like an effect's; while the track is taken by the theme it
// is decoded to a channel instead and still ends.
TEST(SdlAudioStreaming, ALongSoundStreamsAndEndsLikeAnEffect) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    const std::string tone = std::string(LM_TEST_DATA) + "/audio/tone_1300ms.mp3";
    SdlAudioBackend::Options options;
    options.streamAboveSeconds = 1.0;
    for (const bool themeFirst : {false, true}) {
        SdlAudioBackend audio(options);
        ASSERT_TRUE(audio.isOpen());
        EXPECT_TRUE(audio.streams(tone));
        EXPECT_FALSE(audio.streams(kBeep));
        audio.preload(tone);
        EXPECT_EQ(audio.decodedBytes(), 0u) << "a long sound is not decoded ahead";
        const int theme = themeFirst ? audio.play(kBeep, true, 0.3f) : SdlAudioBackend::kInvalidId;
        const auto start = std::chrono::steady_clock::now();
        const int id = audio.play(tone, false, 1.0f);
        ASSERT_NE(id, SdlAudioBackend::kInvalidId);
        EXPECT_EQ(audio.decodedBytes() > 0, themeFirst) << (themeFirst ? "track busy" : "track free");
        std::vector<int> ended;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            for (int e : audio.update(1.0 / 60)) ended.push_back(e);
            if (!ended.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(ended, std::vector<int>{id});
        EXPECT_GT(after, 1.1) << "ended before its length";
        EXPECT_EQ(audio.state(id), AudioState::Stopped);
        if (themeFirst) {
            EXPECT_EQ(audio.state(theme), AudioState::Playing);
        }
    }
}
