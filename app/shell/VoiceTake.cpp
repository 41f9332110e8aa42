/*
 * Judges and finishes recorded voice samples, and decides while recording when a take is over.
 * TakeListener cuts the incoming sound into 10 ms frames and follows room level and peak until
 * done(); its heard() samples are raw. makeGood() measures the whole recording afresh, refuses it
 * with a verdict or trims, fades and scales it, using loudness() and truePeakDb() for the gain.
 * encodeWav16() turns finished samples into file bytes. The two share the frame length and db()
 * but keep separate thresholds, so changing when a take ends does not change what is accepted.
 */
#include "shell/VoiceTake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace voicetake {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrameSeconds = 0.01;
// Kept around the voice: a breath of lead-in and a tail that dies away.
constexpr double kKeepBefore = 0.03, kKeepAfter = 0.08;
constexpr double kFadeIn = 0.01, kFadeOut = 0.05;
constexpr double kClipLevel = 0.985;

// A second-order filter with a0 already divided out. z1 and z2 carry its memory from sample to
// sample, so each signal needs a fresh one.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double step(double x) {
        const double y = b0 * x + z1;
        // z1 needs the old z2, so it has to be updated first.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages of BS.1770 at any rate, in the form that gives
// the standard's own coefficients at 48 kHz.
Biquad shelf(int fs) {
    // tan() bends the corner frequency to suit the sample rate, which keeps the curve in place at
    // 44.1 kHz as at 48 kHz. The shelf lifts high frequencies by about 4 dB and leaves low ones
    // alone.
    const double g = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
    const double k = std::tan(kPi * fc / fs), vh = std::pow(10.0, g / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}
Biquad lowCut(int fs) {
    const double q = 0.5003270373238773, fc = 38.13547087602444;
    const double k = std::tan(kPi * fc / fs), a0 = 1 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// Takes power, not amplitude: an amplitude of 0.1 is a power of 0.01 and gives -20. The lower
// bound turns silence into -200 instead of minus infinity.
double db(double power) { return 10 * std::log10(std::max(power, 1e-20)); }

}  // namespace

const char* reasonText(Verdict v) {
    switch (v) {
        case Verdict::Kept: return "";
        case Verdict::TooQuiet: return "Terlalu pelan. Dekatkan ke mikrofon.";
        case Verdict::Clipped: return "Terlalu keras, suaranya pecah.";
        case Verdict::TooNoisy: return "Terlalu bising. Cari tempat yang tenang.";
        case Verdict::TooLong: return "Terlalu panjang. Ucapkan sekali saja.";
        case Verdict::NoVoice: return "Suara tidak terdengar.";
    }
    return "";
}

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Kept: return "kept";
        case Verdict::TooQuiet: return "too-quiet";
        case Verdict::Clipped: return "clipped";
        case Verdict::TooNoisy: return "too-noisy";
        case Verdict::TooLong: return "too-long";
        case Verdict::NoVoice: return "no-voice";
    }
    return "";
}

double loudness(const std::vector<float>& x, int fs) {
    if (x.empty() || fs <= 0) return -70.0;
    Biquad s = shelf(fs), h = lowCut(fs);
    std::vector<double> z(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double y = h.step(s.step(x[i]));
        z[i] = y * y;
    }
    // At 48 kHz a block is 19200 samples and a step 4800, so one second gives 7 overlapping
    // blocks. A rest too short for a full block is not measured.
    const size_t block = static_cast<size_t>(0.4 * fs), step = static_cast<size_t>(0.1 * fs);
    std::vector<double> means;
    if (z.size() <= block) {
        double sum = 0;
        for (double v : z) sum += v;
        means.push_back(sum / static_cast<double>(z.size()));
    } else {
        // Running sums give each block's power by one subtraction, however much the blocks
        // overlap.
        std::vector<double> c(z.size() + 1, 0.0);
        for (size_t i = 0; i < z.size(); ++i) c[i + 1] = c[i] + z[i];
        for (size_t at = 0; at + block <= z.size(); at += step) means.push_back((c[at + block] - c[at]) / block);
    }
    // Averages the powers of the blocks above the gate, not their decibels. Powers are never
    // negative, so -1 can stand for "no block passed".
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double m : means)
            if (-0.691 + db(m) > gate) {
                sum += m;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : -1.0;
    };
    const double absolute = gatedMean(-70);
    if (absolute < 0) return -70.0;
    // The second gate follows from the first mean: at -20 LUFS only blocks above -30 count, so
    // pauses do not pull the result down.
    const double relative = gatedMean(-0.691 + db(absolute) - 10);
    return -0.691 + db(relative < 0 ? absolute : relative);
}

double truePeakDb(const std::vector<float>& x) {
    // Hann-windowed sinc, 16 taps each side, at the three points between two samples.
    constexpr int kTaps = 16;
    double taps[3][2 * kTaps];
    for (int p = 1; p <= 3; ++p)
        for (int k = -kTaps + 1; k <= kTaps; ++k) {
            // p / 4 is never whole, so t is never 0 and the division below holds.
            const double t = k - p / 4.0;  // distance from the point to sample i+k
            const double sinc = std::sin(kPi * t) / (kPi * t);
            const double w = 0.5 + 0.5 * std::cos(kPi * t / (kTaps + 0.5));
            taps[p - 1][k + kTaps - 1] = sinc * w;
        }
    double peak = 0;
    const long n = static_cast<long>(x.size());
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
        for (int p = 0; p < 3; ++p) {
            double v = 0;
            for (int k = -kTaps + 1; k <= kTaps; ++k) {
                const long j = i + k;
                // Samples beyond either end count as silence.
                if (j >= 0 && j < n) v += x[j] * taps[p][k + kTaps - 1];
            }
            peak = std::max(peak, std::fabs(v));
        }
    }
    return 20 * std::log10(std::max(peak, 1e-10));
}

Take makeGood(const std::vector<float>& raw, int fs, double maxSeconds) {
    Take t;
    t.sampleRate = fs;
    const size_t frame = static_cast<size_t>(kFrameSeconds * fs);
    // Below five frames, 50 ms, the take keeps its default verdict, NoVoice.
    if (fs <= 0 || frame == 0 || raw.size() < frame * 5) return t;  // nothing worth hearing
    t.loudness = loudness(raw, fs);

    std::vector<double> level;  // dBFS of each 10 ms frame
    for (size_t at = 0; at + frame <= raw.size(); at += frame) {
        double sum = 0;
        for (size_t i = at; i < at + frame; ++i) sum += static_cast<double>(raw[i]) * raw[i];
        level.push_back(db(sum / static_cast<double>(frame)));
    }
    std::vector<double> sorted = level;
    std::sort(sorted.begin(), sorted.end());
    // The level a tenth of the way up the sorted frames, so a few unusually silent ones do not set
    // the floor: of 100 frames it is the 11th quietest.
    const double floor = sorted[sorted.size() / 10];
    const double loudest = sorted.back();
    t.noiseFloor = floor;
    if (loudest < -60) return t;  // NoVoice
    // Clipping: samples at full scale, several in a row (a clean peak touches it once).
    size_t clippedRuns = 0, run = 0;
    for (float v : raw) {
        run = std::fabs(v) >= kClipLevel ? run + 1 : 0;
        // Counts a run once, as it reaches three samples, however long it goes on; it takes three
        // such runs to refuse the take.
        if (run == 3) ++clippedRuns;
    }
    if (clippedRuns >= 3) {
        t.verdict = Verdict::Clipped;
        return t;
    }
    // Tested before TooQuiet, so a faint voice in a noisy room is blamed on the room: floor -55
    // and loudest -45 are only 10 dB apart. With the floor at -70 the same voice is TooQuiet.
    if (loudest - floor < 20 || floor > -35) {
        t.verdict = Verdict::TooNoisy;
        return t;
    }
    if (loudest < -42) {
        t.verdict = Verdict::TooQuiet;
        return t;
    }
    // The higher of two limits: floor -60 and loudest -20 give -48, while a very quiet room at -80
    // gives -55, so faint rustling is not taken for voice.
    const double threshold = std::max(floor + 12, loudest - 35);
    size_t first = level.size(), last = 0;
    for (size_t k = 0; k < level.size(); ++k)
        if (level[k] > threshold) {
            first = std::min(first, k);
            last = k;
        }
    if (first == level.size()) return t;
    // Runs from the first voiced frame to the last, pauses between included: frames 30 to 129 are
    // 1.0 s.
    const double voiced = static_cast<double>(last + 1 - first) * kFrameSeconds;
    if (voiced > kMaxVoiceSeconds) {
        t.verdict = Verdict::TooLong;
        return t;
    }
    // Signed arithmetic, because a voice at the very start would take the lead-in below zero.
    const long begin = std::max(0L, static_cast<long>(first * frame) - static_cast<long>(kKeepBefore * fs));
    const long end = std::min(static_cast<long>(raw.size()),
                              static_cast<long>((last + 1) * frame) + static_cast<long>(kKeepAfter * fs));
    // This limit includes the margins: 1.45 s of voice becomes 1.56 s and is refused when
    // maxSeconds is 1.5.
    if (static_cast<double>(end - begin) / fs > maxSeconds) {
        t.verdict = Verdict::TooLong;
        return t;
    }
    std::vector<float> y(raw.begin() + begin, raw.begin() + end);
    t.trimmedStart = static_cast<double>(begin) / fs;
    t.trimmedEnd = static_cast<double>(static_cast<long>(raw.size()) - end) / fs;
    // Fades: the lead-in and the tail die away rather than click.
    const size_t in = std::min(y.size(), static_cast<size_t>(kFadeIn * fs));
    const size_t out = std::min(y.size(), static_cast<size_t>(kFadeOut * fs));
    // Both fades are shorter than the margins kept, so they leave the voice itself alone unless
    // the recording begins or ends too close to it.
    for (size_t i = 0; i < in; ++i) y[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) y[y.size() - 1 - i] *= static_cast<float>(i) / out;

    const double level0 = loudness(y, fs), peak0 = truePeakDb(y);
    // Measured after trimming and fading, which change both values. The smaller gain wins: at -30
    // LUFS with a -10 dB peak the target asks for 12 dB, but the peak allows 8.5, and the take
    // stays under the target.
    const double gain = std::min(kTargetLufs - level0, kTakePeakDb - peak0);
    // More than 30 dB would raise the room's noise about 32 times along with the voice.
    if (gain > 30) {
        t.verdict = Verdict::TooQuiet;
        return t;
    }
    const float g = static_cast<float>(std::pow(10.0, gain / 20));
    for (float& v : y) v *= g;
    t.loudness = loudness(y, fs);
    t.truePeak = peak0 + gain;  // a gain moves the peak by itself
    t.samples = std::move(y);
    t.verdict = Verdict::Kept;
    return t;
}

// A rate of zero or less becomes 44100, so seconds() never divides by zero. frameLen_ is worked
// out from rate_, which must stay declared before it.
TakeListener::TakeListener(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 44100), frameLen_(static_cast<size_t>(kFrameSeconds * rate_)) {}

void TakeListener::feed(const std::vector<float>& samples) {
    if (done_) return;
    heard_.insert(heard_.end(), samples.begin(), samples.end());
    pending_ += samples.size();
    while (!done_ && pending_ >= frameLen_) {
        // The first sample not yet in a frame. Chunks may have any size: with 441-sample frames,
        // 1000 samples make two frames and leave 118 pending for the next call.
        const size_t at = heard_.size() - pending_;
        double sum = 0;
        for (size_t i = at; i < at + frameLen_; ++i) sum += static_cast<double>(heard_[i]) * heard_[i];
        pending_ -= frameLen_;
        frame(db(sum / static_cast<double>(frameLen_)));
    }
    if (seconds() >= kHardLimit) done_ = true;
}

void TakeListener::frame(double level) {
    ++frames_;
    meter_ = static_cast<float>(std::clamp((level + 60) / 60, 0.0, 1.0));
    // The room's own level: the quietest stretch heard so far.
    floor_ = frames_ == 1 ? level : std::min(floor_, level);
    // The voice must stand 15 dB above the room and above -50 in any case: a floor of -70 asks for
    // -50, one of -40 asks for -25. Once set, voiced_ stays set.
    const double voiceAt = std::max(floor_ + 15, -50.0);
    if (level > voiceAt) voiced_ = true;
    peak_ = std::max(peak_, level);
    if (!voiced_) {
        if (frames_ * kFrameSeconds >= kWaitForVoice) done_ = true;
        return;
    }
    // Quiet is judged against the room and the loudest frame so far: floor -60 and peak -15 put
    // the line at -45. One louder frame restarts the count, so short gaps between words do not end
    // the take.
    const bool quiet = level < std::max(floor_ + 8, peak_ - 30);
    quietFrames_ = quiet ? quietFrames_ + 1 : 0;
    if (quietFrames_ * kFrameSeconds >= kSilenceAfter) done_ = true;
}

std::string encodeWav16(const std::vector<float>& x, int fs) {
    std::string s = "RIFF";
    auto u32 = [&s](uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xff);
    };
    auto u16 = [&s](uint16_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    };
    const uint32_t data = static_cast<uint32_t>(x.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44: 100 samples give 200
    // data bytes, a size of 236 and a file of 244 bytes.
    u32(36 + data);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(fs));
    u32(static_cast<uint32_t>(fs * 2));
    u16(2);
    u16(16);
    s += "data";
    u32(data);
    for (float v : x) {
        // Clamped before scaling so that the value fits 16 bits: 1.0 gives 32767 and -1.0 gives
        // -32767.
        const long q = std::lround(std::clamp(v, -1.f, 1.f) * 32767.f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return s;
}

}  // namespace voicetake
