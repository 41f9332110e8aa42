// A take made good before it is kept: the measures against sounds whose answer
// is known, then a table of takes (silence, noise, clipping, a whisper, a long
// reading, a synthetic voice and one spoken by espeak-ng) and what becomes of each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../../engine/scratch.h"
#include "engine/file_utils.h"
#include "headless/virtual_capture.h"
#include "shell/VoiceTake.h"

using voicetake::Verdict;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Room tone: Gaussian noise with noiseAmp as its standard deviation, by default 0.0002 or about
// -74 dB. The fixed seed gives the same samples on every run. Exact digital silence is a separate
// case, built from zeros.
std::vector<float> silence(double seconds, double noiseAmp = 0.0002, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.f, static_cast<float>(noiseAmp));
    std::vector<float> x(static_cast<size_t>(seconds * kRate));
    for (float& v : x) v = n(rng);
    return x;
}

// A voiced vowel: a 160 Hz tone with its harmonics under a rise-and-fall envelope.
std::vector<float> vowel(double seconds, double amp) {
    // Six harmonics, from 160 to 960 Hz, weighted 1/h.
    std::vector<float> x(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Never negative, since t stays below `seconds`; the square root taken below depends on
        // that.
        const double env = std::sin(kPi * t / seconds);
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * 160 * h * t) / h;
        // The weights 1 + 1/2 + ... + 1/6 add up to 2.45, so the division keeps the peak within
        // `amp`. The envelope is raised to the power 1.5, which makes the ends softer: a quarter
        // of the way in it is 0.59 instead of 0.71.
        x[i] = static_cast<float>(amp * env * std::sqrt(env) * v / 2.45);
    }
    return x;
}

// Appends the parts in the order given, so the start of a sound is the summed length of the parts
// before it.
std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Mixes b into a copy of a. The result keeps the length of a; whatever b has beyond that is
// dropped.
std::vector<float> plus(std::vector<float> a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
    return a;
}

}  // namespace

TEST(VoiceTakeMeasures, ReadKnownTonesAsTheAssetChecksDo) {
    std::vector<float> sine(2 * kRate);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(0.1 * std::sin(2 * kPi * 1000 * i / kRate));
    EXPECT_NEAR(voicetake::loudness(sine, kRate), -23.0, 0.1);  // BS.1770's own example level
    // An amplitude of 0.1 is 20 * log10(0.1) = -20 dB. The loudness lies 3 dB lower, as a sine's
    // mean power is half its peak power.
    EXPECT_NEAR(voicetake::truePeakDb(sine), -20.0, 0.1);
    // A quarter-rate sine sampled between its crests: the true peak is above every sample.
    std::vector<float> quarter(kRate);
    for (size_t i = 0; i < quarter.size(); ++i)
        quarter[i] = static_cast<float>(0.5 * std::sin(2 * kPi * i / 4.0 + kPi / 4));
    // With the 45 degree phase every sample is +-0.354, or -9 dB, while the wave itself reaches
    // 0.5, or -6 dB. A plain maximum over the samples would miss by 3 dB, far outside the
    // tolerance.
    EXPECT_NEAR(voicetake::truePeakDb(quarter), 20 * std::log10(0.5), 0.2);
    // Silence has no finite level in decibels, so the measure ends at a floor, which is returned
    // exactly.
    EXPECT_EQ(voicetake::loudness(std::vector<float>(kRate, 0.f), kRate), -70.0);
}

TEST(VoiceTake, EachTakeIsKeptOrRefusedForItsReason) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    // As long as the 0.3 + 0.5 + 0.7 s it is mixed into, so no quiet stretch is left to tell the
    // voice from.
    std::vector<float> hiss(static_cast<size_t>(1.5 * kRate));
    for (float& v : hiss) v = 0.2f * u(rng);
    std::vector<float> clipped = join({silence(0.3), vowel(0.5, 1.6), silence(0.5)});
    // The harmonics reach about 1.62 together, so at 1.6 the vowel peaks near 1.6 * 1.62 / 2.45 =
    // 1.06. Only the crests around its middle are flattened.
    for (float& v : clipped) v = std::clamp(v, -1.f, 1.f);
    const struct {
        const char* what;
        // The whisper and the soft syllable come with a quieter room than the default, so their
        // level decides the verdict and not the noise around them.
        std::vector<float> take;
        Verdict verdict;
    } cases[] = {
        {"room tone only", silence(1.5), Verdict::NoVoice},
        {"digital silence", std::vector<float>(kRate, 0.f), Verdict::NoVoice},
        {"a few samples", std::vector<float>(100, 0.5f), Verdict::NoVoice},
        {"hiss all through", plus(join({silence(0.3), vowel(0.5, 0.3), silence(0.7)}), hiss), Verdict::TooNoisy},
        {"shouted into the microphone", clipped, Verdict::Clipped},
        {"a whisper far away", join({silence(0.3, 0.00002), vowel(0.5, 0.004), silence(0.5, 0.00002)}),
         Verdict::TooQuiet},
        {"read on and on", join({silence(0.3), vowel(3.2, 0.3), silence(0.5)}), Verdict::TooLong},
        {"a syllable drawn out past its slot", join({silence(0.3), vowel(0.85, 0.3), silence(0.5)}), Verdict::TooLong},
        {"a clear syllable", join({silence(0.4), vowel(0.5, 0.3), silence(0.6)}), Verdict::Kept},
        {"a soft but clear syllable", join({silence(0.4, 0.00003), vowel(0.5, 0.03), silence(0.6, 0.00003)}),
         Verdict::Kept},
    };
    for (const auto& c : cases) {
        // The syllable limit is passed explicitly, which makes even 0.85 s of voice too long here;
        // the espeak test leaves this argument out.
        const auto t = voicetake::makeGood(c.take, kRate, voicetake::kMaxSyllableSeconds);
        EXPECT_EQ(t.verdict, c.verdict) << c.what << ": " << voicetake::verdictName(t.verdict);
        if (c.verdict == Verdict::Kept) {
            EXPECT_NEAR(t.loudness, voicetake::kTargetLufs, 0.5) << c.what;
            EXPECT_LE(t.truePeak, voicetake::kTakePeakDb + 0.05) << c.what;
            // Trimmed to the voice with its short lead-in and tail kept.
            EXPECT_NEAR(t.trimmedStart, 0.4 - 0.03, 0.04) << c.what;
            // 0.5 s of voice plus 0.11 s of margins, out of a 1.5 s take. This check and the one
            // on the start assume 0.4 s of room and a 0.5 s vowel, so a new kept case needs the
            // same shape.
            EXPECT_NEAR(static_cast<double>(t.samples.size()) / kRate, 0.5 + 0.11, 0.08) << c.what;
            EXPECT_LT(std::fabs(t.samples.front()), 1e-3) << c.what << ": the fade-in starts from silence";
            EXPECT_LT(std::fabs(t.samples.back()), 1e-3) << c.what << ": the fade-out ends in silence";
        } else {
            // A refused take carries no samples, so there is nothing to store by mistake, and it
            // has a text to show instead.
            EXPECT_TRUE(t.samples.empty()) << c.what;
            EXPECT_STRNE(voicetake::reasonText(t.verdict), "") << c.what;
        }
    }
}

TEST(VoiceTake, KeepsALetterNameSpokenByEspeak) {
    lmtest::ScratchDir dir;
    const std::string wav = dir.path() + "/alif.wav";
    // The path is quoted for the shell, and only the exit status is looked at, as error output is
    // discarded.
    const std::string cmd = "espeak-ng -v id -w '" + wav + "' 'alif' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "espeak-ng is in the package list's run group";
    const auto bytes = engine::FileUtils::readFile(wav);
    ASSERT_TRUE(bytes);
    const auto pcm = engine::decodeWav(*bytes);
    ASSERT_TRUE(pcm);
    // The speech comes at the synthesizer's own rate. It has to be at kRate before it is joined
    // with silence made at kRate, or its pitch and length would be wrong.
    const auto spoken = engine::resampleLinear(pcm->samples, pcm->sampleRate, kRate);
    // As a parent records it: a moment of room before and after, spoken softly.
    std::vector<float> soft = spoken;
    // A quarter of the amplitude is 12 dB less.
    for (float& v : soft) v *= 0.25f;
    const auto take = join({silence(0.5), soft, silence(0.8)});
    const auto t = voicetake::makeGood(take, kRate);
    ASSERT_EQ(t.verdict, Verdict::Kept) << voicetake::verdictName(t.verdict);
    EXPECT_NEAR(t.loudness, voicetake::kTargetLufs, 0.5);
    EXPECT_LE(t.truePeak, voicetake::kTakePeakDb + 0.05);
    // Of the 0.5 s before and 0.8 s after the word, at most 0.1 s and 0.2 s may stay as lead-in
    // and tail.
    EXPECT_GT(t.trimmedStart, 0.4);
    EXPECT_GT(t.trimmedEnd, 0.6);
    const double kept = static_cast<double>(t.samples.size()) / kRate;
    EXPECT_LT(kept, static_cast<double>(spoken.size()) / kRate + 0.15);
    // The lower bound catches a trim that eats into the word itself.
    EXPECT_GT(kept, 0.3);
}

TEST(TakeListener, StopsOnSilenceAfterTheVoiceOrAtItsLimits) {
    const struct {
        const char* what;
        std::vector<float> room;
        bool voiced;
        // For the syllable this is 0.5 s of room, 0.4 s of voice and 0.7 s of quiet, 1.6 s in all.
        double endsAt;  // seconds heard when it stops
    } cases[] = {
        {"a syllable, then quiet", join({silence(0.5), vowel(0.4, 0.3), silence(3.0)}), true, 0.5 + 0.4 + 0.7},
        {"talking without end", join({silence(0.2), vowel(8.0, 0.3)}), true, voicetake::TakeListener::kHardLimit},
        {"nobody speaks", silence(8.0), false, voicetake::TakeListener::kWaitForVoice},
    };
    for (const auto& c : cases) {
        voicetake::TakeListener listener(kRate);
        // 735 samples, the share of one frame at 60 frames a second, so the listener gets its
        // sound in small pieces.
        const size_t perFrame = kRate / 60;
        // Ends when the listener has decided or the sound runs out; in the second case done() is
        // still false and the check below fails.
        for (size_t at = 0; at < c.room.size() && !listener.done(); at += perFrame) {
            // The last piece may be shorter than a frame, so its end is held within the recording.
            const size_t end = std::min(c.room.size(), at + perFrame);
            listener.feed(std::vector<float>(c.room.begin() + static_cast<long>(at), c.room.begin() + static_cast<long>(end)));
        }
        EXPECT_TRUE(listener.done()) << c.what;
        // done() is true for a finished take and for a wait in vain alike; only heardVoice() tells
        // them apart.
        EXPECT_EQ(listener.heardVoice(), c.voiced) << c.what;
        EXPECT_NEAR(listener.seconds(), c.endsAt, 0.15) << c.what;
    }
}
