// The microphones: the virtual one says its queued WAV files in real time,
// one a recording, and is quiet afterwards; SDL's capture on a driver with
// no recording device says so instead of starting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../engine/scratch.h"
#include "headless/virtual_capture.h"
#include "sdl/sdl_capture.h"

namespace {

// Builds a complete WAV file in memory, the header followed by the samples. `x` holds one value
// per frame and each is repeated for every channel, so the duration is x.size() / rate whatever
// the channel count.
std::string wav16(const std::vector<float>& x, int rate, int channels = 1) {
    // Low byte first, as WAV requires, whatever the host's own byte order.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    };
    std::string s = "RIFF";
    const uint32_t data = static_cast<uint32_t>(x.size() * 2 * channels);
    // The RIFF size leaves out the first eight bytes: 4410 mono samples give 8820 data bytes and a
    // size of 8856 in a file of 8864.
    u32(s, 36 + data);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, static_cast<uint16_t>(channels));
    u32(s, static_cast<uint32_t>(rate));
    u32(s, static_cast<uint32_t>(rate * 2 * channels));
    u16(s, static_cast<uint16_t>(2 * channels));
    u16(s, 16);
    s += "data";
    u32(s, data);
    // 0.25 becomes 8192 and -0.5 becomes -16384. Nothing is clamped, so values must stay within -1
    // to 1.
    for (float v : x)
        for (int c = 0; c < channels; ++c) u16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
    return s;
}

// A failed ASSERT returns from this helper only; the calling test carries on.
void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(VirtualCapture, SaysEachQueuedFileInRealTimeThenIsQuiet) {
    lmtest::ScratchDir dir;
    // 0.5 s of a constant 0.25 at 22.05 kHz stereo: resampled to 44.1 kHz mono.
    write(dir.path() + "/a.wav", wav16(std::vector<float>(11025, 0.25f), 22050, 2));
    write(dir.path() + "/b.wav", wav16(std::vector<float>(4410, -0.5f), 44100));
    engine::VirtualCaptureBackend mic;
    EXPECT_TRUE(mic.available());
    EXPECT_STREQ(mic.name(), "virtual");
    ASSERT_TRUE(mic.speak(dir.path() + "/a.wav"));
    ASSERT_TRUE(mic.speak(dir.path() + "/b.wav"));
    EXPECT_TRUE(mic.read(1.0 / 60).empty()) << "nothing is heard before a recording starts";

    ASSERT_TRUE(mic.start());
    std::vector<float> heard;
    // At 44.1 kHz each read is worth 735 samples.
    for (int frame = 0; frame < 60; ++frame) {
        const auto part = mic.read(1.0 / 60);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    // One second of frames is one second of samples, the fractions carried on.
    EXPECT_EQ(heard.size(), 44100u);
    EXPECT_NEAR(heard[100], 0.25f, 1e-3);
    // a.wav lasts 11025 / 22050 = 0.5 s, or 22050 samples after resampling, so index 22000 is just
    // inside it and 22100 just past its end.
    EXPECT_NEAR(heard[22000], 0.25f, 1e-3);
    EXPECT_EQ(heard[22100], 0.f) << "quiet once the file is over";
    mic.stop();

    ASSERT_TRUE(mic.start());
    const auto second = mic.read(0.05);
    ASSERT_EQ(second.size(), 2205u);
    EXPECT_NEAR(second[0], -0.5f, 1e-3) << "the next recording says the next file";
    mic.stop();
    // Only 2205 of b.wav's 4410 samples were read before the stop. The rest must not spill into
    // this recording.
    ASSERT_TRUE(mic.start());
    const auto third = mic.read(0.05);
    // Silence still arrives as samples; an empty result would also let the loop below pass without
    // checking anything.
    ASSERT_FALSE(third.empty());
    for (float v : third) ASSERT_EQ(v, 0.f);
}

TEST(VirtualCapture, RefusesWhatIsNoWav) {
    lmtest::ScratchDir dir;
    // The RIFF and WAVE tags are in place but no format or data chunk follows, so the tags alone
    // must not be enough.
    write(dir.path() + "/x.wav", "RIFF....WAVEjunk");
    engine::VirtualCaptureBackend mic;
    EXPECT_FALSE(mic.speak(dir.path() + "/x.wav"));
    EXPECT_FALSE(mic.speak(dir.path() + "/missing.wav"));
    EXPECT_EQ(mic.queued(), 0u);
}

TEST(SdlCapture, WithoutAnAudioSystemSaysSoAndNeverStarts) {
    // SDL picks its driver when the audio subsystem starts, so it has to be down before the hint
    // changes.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    engine::SdlCaptureBackend mic;
    EXPECT_STREQ(mic.name(), "sdl");
    EXPECT_FALSE(mic.available());
    EXPECT_FALSE(mic.unavailableReason().empty());
    EXPECT_FALSE(mic.start());
    EXPECT_FALSE(mic.capturing());
    // The hint is process-wide and would otherwise carry over into later tests.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

TEST(SdlCapture, TheDummyDriversRecordingDeviceOpensPerTakeAndHearsSilence) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    engine::SdlCaptureBackend mic;
    if (!mic.available()) GTEST_SKIP() << "this SDL's dummy driver has no recording device";
    ASSERT_TRUE(mic.start()) << mic.unavailableReason();
    EXPECT_TRUE(mic.capturing());
    EXPECT_GT(mic.sampleRate(), 0);
    SDL_Delay(100);
    for (float v : mic.read(0.1)) ASSERT_EQ(v, 0.f);
    mic.stop();
    EXPECT_FALSE(mic.capturing());
    EXPECT_TRUE(mic.read(0.1).empty());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
