// A recorded take made good before it is kept: silence trimmed with a short
// fade kept at each end, brought to the loudness of the app's own voices,
// or refused with a short reason the parent can act on. Pure: samples in,
// samples out, no files and no clock.
#pragma once

#include <string>
#include <vector>

namespace voicetake {

// The asset pipeline's voice level (integrated loudness, ITU-R BS.1770) and
// its true-peak ceiling; a take keeps a little more headroom for its codec.
constexpr double kTargetLufs = -18.0;
constexpr double kPeakCeilingDb = -1.0;
constexpr double kTakePeakDb = -1.5;
// Longest voice a take may have once trimmed, whatever its item.
constexpr double kMaxVoiceSeconds = 2.5;
// Longest kept takes of a letter name and of a syllable: the screens play
// the next sound then, as they do after the generated voices.
constexpr double kMaxNameSeconds = 1.5;
constexpr double kMaxSyllableSeconds = 0.9;

enum class Verdict { Kept, TooQuiet, Clipped, TooNoisy, TooLong, NoVoice };

// Short on-screen reason ("" for a kept take).
const char* reasonText(Verdict v);
// Short English name, for the log and the trace ("kept", "too-quiet", ...).
const char* verdictName(Verdict v);

struct Take {
    Verdict verdict = Verdict::NoVoice;
    std::vector<float> samples;  // the finished take (empty unless kept)
    int sampleRate = 0;
    double trimmedStart = 0;  // seconds cut from the front and the end
    double trimmedEnd = 0;
    double loudness = -70;    // LUFS of the finished take (of the raw one when refused)
    double truePeak = -200;   // dBTP of the finished take
    double noiseFloor = 0;    // dBFS of the quiet between words
};

// `maxSeconds`: the longest the kept take (lead-in and tail with it) may be.
Take makeGood(const std::vector<float>& raw, int sampleRate, double maxSeconds = kMaxVoiceSeconds);

// Integrated loudness in LUFS as the asset checks measure it: K-weighting,
// 400 ms blocks every 100 ms (a sound shorter than one block is one block),
// absolute gate -70 LUFS, relative gate 10 LU under; -70 for silence.
double loudness(const std::vector<float>& x, int sampleRate);
// Peak between the samples too (4x oversampled), dBTP.
double truePeakDb(const std::vector<float>& x);

// Listens to a take as it comes in: over once the voice has been followed by
// a moment of silence, at the hard limit, or when no voice came at all.
class TakeListener {
public:
    static constexpr double kSilenceAfter = 0.7;  // seconds of quiet that end a take
    static constexpr double kHardLimit = 5.0;
    static constexpr double kWaitForVoice = 4.0;

    explicit TakeListener(int sampleRate);
    void feed(const std::vector<float>& samples);
    bool done() const { return done_; }
    bool heardVoice() const { return voiced_; }
    double seconds() const { return static_cast<double>(heard_.size()) / rate_; }
    const std::vector<float>& heard() const { return heard_; }
    // 0..1: how loud the last frame was, for a level meter.
    float level() const { return meter_; }

private:
    void frame(double db);
    int rate_;
    size_t frameLen_;
    std::vector<float> heard_;
    size_t pending_ = 0;  // samples of heard_ not yet in a frame
    double floor_ = 0, peak_ = -200;
    int frames_ = 0, quietFrames_ = 0;
    bool voiced_ = false, done_ = false;
    float meter_ = 0;
};

// 16-bit mono RIFF WAV of the samples.
std::string encodeWav16(const std::vector<float>& x, int sampleRate);

}  // namespace voicetake
