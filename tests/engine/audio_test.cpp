#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "../../engine/platform/headless/mp3_duration.h"
#include "../../engine/platform/headless/virtual_audio.h"
#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/scratch.h"
#include "engine/trace.h"
#include "support/decoding_audio.h"
#include "support/harness.h"

using engine::AudioEngine;
using engine::AudioState;
using engine::FileUtils;
using engine::SoundLength;
using engine::Trace;
using engine::TraceEvent;
using engine::VirtualAudioBackend;

namespace {

// One frame at 60 a second. A 1.3 s sound therefore lasts 78 frames, and tests check frame 77
// against frame 78.
constexpr double kFrame = 1.0 / 60.0;

// An unreadable fixture yields an empty string instead of an error, so the length test asserts
// that its bytes are not empty before it measures them.
std::string fixture(const std::string& name) {
    return FileUtils::readFile(std::string(LM_TEST_DATA) + "/audio/" + name).value_or("");
}

// ---- synthetic Layer III streams: valid frame headers, silent payload

std::string frame(const unsigned char header[4], size_t length) {
    // Everything after the four header bytes stays zero. `length` must match the frame size the
    // header implies, or a reader would not find the next frame where it expects it.
    std::string f(length, '\0');
    for (size_t i = 0; i < 4; ++i) f[i] = static_cast<char>(header[i]);
    return f;
}

// Overwrites four bytes in place, highest first, so the string must already reach at least `at` +
// 4.
void putBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// MPEG-1, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames of 1152 samples.
// The first frame carries an Info tag for `frames` audio frames and, when
// `delay` >= 0, a LAME extension with that delay and `padding`.
std::string mpeg1Stream(int frames, int delay, int padding) {
    const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0x00};
    // The frame size follows from the format: 1152 / 8 * 128000 / 44100 = 417.96, cut to 417
    // because no padding byte is used.
    std::string first = frame(header, 417);
    // The tag sits after the 4-byte header and the 32 bytes of side information that a stereo
    // MPEG-1 frame has. Mono or MPEG-2 frames would need another offset.
    const size_t xing = 4 + 32;
    first.replace(xing, 4, "Info");
    putBe32(first, xing + 4, 0x0F);
    putBe32(first, xing + 8, static_cast<uint32_t>(frames));
    // The byte count includes the tag's own frame, hence `frames` + 1, while the frame count above
    // leaves it out.
    putBe32(first, xing + 12, static_cast<uint32_t>(417 * (frames + 1)));
    if (delay >= 0) {
        // The extension follows the tag's fixed fields: 16 bytes of name, flags and counts, a
        // 100-byte seek table and a 4-byte quality value make 120.
        const size_t lame = xing + 120;
        first.replace(lame, 9, "LAME3.100");
        // Two 12-bit numbers share three bytes, so each must stay below 4096. A delay of 576
        // (0x240) and padding of 1000 (0x3E8) are stored as 24 03 E8.
        first[lame + 21] = static_cast<char>(delay >> 4);
        first[lame + 22] = static_cast<char>(((delay & 0xF) << 4) | (padding >> 8));
        first[lame + 23] = static_cast<char>(padding & 0xFF);
    }
    std::string s = first;
    // The stream holds `frames` + 1 frames in all. The tag frame carries no audio, so the expected
    // lengths count only these.
    for (int i = 0; i < frames; ++i) s += frame(header, 417);
    return s;
}

// MPEG-2.5, 8 kbit/s, 8 kHz, mono: 72-byte frames of 576 samples, no tag.
std::string mpeg25Stream(int frames) {
    const unsigned char header[4] = {0xFF, 0xE3, 0x18, 0xC0};
    std::string s;
    // The 72 bytes come from 576 / 8 * 8000 / 8000. Without a tag, a reader can only learn the
    // length by counting the frames.
    for (int i = 0; i < frames; ++i) s += frame(header, 72);
    return s;
}

// `payload` must be at least 14, because the planted bytes occupy positions 10 to 13 of the body.
// The size written excludes the 10-byte header and the optional footer.
std::string id3v2Tag(size_t payload, bool footer) {
    std::string tag = "ID3";
    tag += '\x04';
    tag += '\x00';
    tag += static_cast<char>(footer ? 0x10 : 0x00);
    // The size is stored with 7 bits in each byte, so that no size byte has its top bit set. A
    // payload of 300 becomes 0, 0, 2, 44, since 2 * 128 + 44 = 300.
    for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((payload >> shift) & 0x7F);
    // A picture inside a tag can hold what looks like a frame header.
    std::string body(payload, 'p');
    const unsigned char fake[4] = {0xFF, 0xFB, 0x90, 0x00};
    for (size_t i = 0; i < 4; ++i) body[10 + i] = static_cast<char>(fake[i]);
    tag += body;
    // The footer repeats the header with its letters reversed and the same four size bytes. A
    // reader that skips only the payload would land here, 10 bytes short of what follows.
    if (footer) tag += std::string("3DI\x04\x00\x10", 6) + tag.substr(6, 4);
    return tag;
}

struct LengthCase {
    const char* name;
    // A plain function and not a string, so the bytes are made when the test runs and fixtures are
    // not read while the case list is built.
    std::string (*bytes)();
    int64_t samples;
    int sampleRate;
    // True where the file states its length outright, as a WAV or a LAME tag does; false where the
    // count may include encoder delay or padding.
    bool exact;
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

class SoundFileLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SoundFileLength, MatchesTheEncodedLength) {
    const auto& c = GetParam();
    const std::string bytes = c.bytes();
    // Catches a missing fixture here, before it could look like a fault of the length reader.
    ASSERT_FALSE(bytes.empty());
    const auto len = engine::soundLength(bytes);
    ASSERT_TRUE(len.has_value());
    EXPECT_EQ(len->samples, c.samples);
    EXPECT_EQ(len->sampleRate, c.sampleRate);
    EXPECT_EQ(len->exact, c.exact);
}

// Expected values are spelled out as arithmetic where they are derived: 40 * 1152 - 576 - 1000 =
// 44504 with a LAME tag, and 12 * 1152 - 529 = 13295 without one. The LAME-tagged fixture checks
// out as well, because 1.3 * 22050 = 28665. Cases with ID3 tags in front must give the same length
// as the bare file, which shows that the planted header inside the tag was not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFileLength,
    testing::Values(
        // lame -V 9 of 1.300 s at 22.05 kHz: the LAME tag gives 28665 samples exactly.
        LengthCase{"lame_mp3_exact", [] { return fixture("tone_1300ms.mp3"); }, 28665, 22050, true},
        // lame -t (no tag): 52 frames of 576, encoder delay and padding included.
        LengthCase{"untagged_mp3_frame_count", [] { return fixture("tone_1300ms_notag.mp3"); }, 52 * 576,
                   22050, false},
        LengthCase{"wav", [] { return fixture("tone_250ms.wav"); }, 2000, 8000, true},
        LengthCase{"id3v2_tag_skipped", [] { return id3v2Tag(300, false) + fixture("tone_1300ms.mp3"); },
                   28665, 22050, true},
        LengthCase{"two_id3v2_tags_with_footer",
                   [] { return id3v2Tag(40, true) + id3v2Tag(20, false) + fixture("tone_1300ms.mp3"); },
                   28665, 22050, true},
        LengthCase{"mpeg1_stereo_lame_tag", [] { return mpeg1Stream(40, 576, 1000); }, 40 * 1152 - 576 - 1000,
                   44100, true},
        // lame -p: frames with a CRC, the tag after it.
        LengthCase{"lame_mp3_with_crc", [] { return fixture("tone_1300ms_crc.mp3"); }, 28665, 22050, true},
        // Without the encoder's delay only the decoder's own (529 samples) comes off.
        LengthCase{"info_tag_without_lame", [] { return mpeg1Stream(12, -1, 0); }, 12 * 1152 - 529, 44100, false},
        LengthCase{"mpeg25_frame_count", [] { return mpeg25Stream(25); }, 25 * 576, 8000, false},
        LengthCase{"junk_and_id3v1_skipped",
                   [] {
                       // The opening bytes resemble a frame header without starting a real run of
                       // frames. The junk, the word between the two runs and the 128-byte trailer
                       // must add nothing, which leaves 5 + 5 frames.
                       return std::string("\xFF\xFB junk") + mpeg25Stream(5) + "garbage" + mpeg25Stream(5) +
                              "TAG" + std::string(125, ' ');
                   },
                   10 * 576, 8000, false}),
    [](const testing::TestParamInfo<LengthCase>& p) { return std::string(p.param.name); });

// The browser build's own reader must give the lengths libmpg123 gives, or
// a scripted run in the browser ends its sounds at other frames.
TEST(SoundFileLength, TheBrowserReaderAgreesWithLibmpg123OnEveryShippedSound) {
    std::vector<std::string> files;
    for (const char* name : {"tone_1300ms.mp3", "tone_1300ms_crc.mp3", "tone_1300ms_notag.mp3"})
        files.push_back(std::string(LM_TEST_DATA) + "/audio/" + name);
    size_t shipped = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(LM_TEST_RESOURCES) + "/sound")) {
        if (e.is_regular_file() && e.path().extension() == ".mp3") {
            files.push_back(e.path().string());
            ++shipped;
        }
    }
    // Guards against a loop that passes because the sound folder was nearly empty.
    ASSERT_GT(shipped, 100u) << "the resource tree is built";
    for (const std::string& path : files) {
        const std::string bytes = FileUtils::readFile(path).value_or("");
        // Both readers get the same bytes and must agree on all three values, including whether
        // the length is exact.
        const auto library = engine::mp3Length(bytes);
        const auto frames = engine::mp3LengthFromFrames(bytes);
        ASSERT_TRUE(library && frames) << path;
        EXPECT_EQ(frames->samples, library->samples) << path;
        EXPECT_EQ(frames->sampleRate, library->sampleRate) << path;
        EXPECT_EQ(frames->exact, library->exact) << path;
    }
}

TEST(SoundFileLength, UnknownOrBrokenFilesAreRefused) {
    const std::string wav = fixture("tone_250ms.wav");
    std::string absurdRate = wav;
    // Bytes 24 to 27 of a WAV header hold the sample rate, lowest byte first. The low half keeps
    // the original 8000 and the high half makes the whole absurd.
    absurdRate.replace(24, 4, "\x40\x1f\xff\xf8");  // 4 billion samples a second
    // Covers empty input, plain text, a run of sync-like bytes, a WAV cut inside its format chunk,
    // a WAV with data but no format, and a tag that promises five bytes and has none. The explicit
    // lengths 20 and 10 keep the NUL bytes in the literals.
    for (const std::string& bytes :
         {std::string(), std::string("hello, this is text"), std::string(3000, '\xFF'), wav.substr(0, 30),
          absurdRate, std::string("RIFF\x10\0\0\0WAVEdata\0\0\0\0", 20),
          std::string("ID3\x04\0\0\0\0\0\x05", 10)}) {
        EXPECT_FALSE(engine::soundLength(bytes).has_value()) << bytes.size() << " bytes";
    }
}

// ---------------------------------------------------------------- AudioEngine over the virtual backend

class VirtualAudio : public testing::Test {
protected:
    VirtualAudio() {
        files_.setSearchPaths({LM_TEST_DATA});
        auto backend = std::make_unique<VirtualAudioBackend>();
        // The raw pointer is taken before ownership moves into the engine. It stays usable for as
        // long as `audio_` lives.
        backend_ = backend.get();
        audio_ = std::make_unique<AudioEngine>(std::move(backend), files_, trace_);
        // Trace events take their time from the test's own counter, so an end can be checked to
        // the frame without a real clock.
        trace_.setClock([this] { return now_; });
        trace_.addListener([this](const TraceEvent& e) {
            // Matches only at position 0, so this keeps just the events whose name begins with
            // "audio-".
            if (e.ev.rfind("audio-", 0) == 0) events_.push_back(e);
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so an end found during the update is stamped with
            // the time at the end of that frame.
            now_ += kFrame;
            audio_->update(kFrame);
        }
    }
    std::vector<TraceEvent> named(const std::string& ev) const {
        std::vector<TraceEvent> out;
        for (const auto& e : events_)
            if (e.ev == ev) out.push_back(e);
        return out;
    }

    FileUtils files_;
    Trace trace_;
    VirtualAudioBackend* backend_ = nullptr;
    std::unique_ptr<AudioEngine> audio_;
    std::vector<TraceEvent> events_;
    double now_ = 0;
};

TEST_F(VirtualAudio, ASoundOfOnePointThreeSecondsEndsAfterOnePointThreeSecondsOnce) {
    std::vector<std::pair<int, std::string>> finished;
    const int id = audio_->play("audio/tone_1300ms.mp3", false, 1.0f);
    ASSERT_NE(id, AudioEngine::kInvalidId);
    audio_->setFinishCallback(id, [&](int i, const std::string& p) { finished.emplace_back(i, p); });

    // 77 / 60 = 1.283 s is still short of the end and 78 / 60 = 1.300 s reaches it, so the end may
    // come neither a frame early nor a frame late.
    frames(77);  // 1.283 s
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    EXPECT_TRUE(finished.empty());
    frames(1);  // 1.300 s
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(id, std::string("audio/tone_1300ms.mp3")));
    EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    // Two more seconds pass to show that the callback is not repeated.
    frames(120);
    EXPECT_EQ(finished.size(), 1u);

    const auto plays = named("audio-play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].num("id"), id);
    EXPECT_EQ(plays[0].str("path"), "audio/tone_1300ms.mp3");
    EXPECT_EQ(std::get<bool>(*plays[0].field("loop")), false);
    EXPECT_EQ(plays[0].num("volume"), 1.0);
    const auto ends = named("audio-end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].num("id"), id);
    EXPECT_EQ(ends[0].str("path"), "audio/tone_1300ms.mp3");
    // Compared with a tolerance because the time is a sum of 78 inexact steps of 1/60.
    EXPECT_NEAR(ends[0].t, 1.3, 1e-9);
}

TEST_F(VirtualAudio, ACallbackTiedToANodeRunsOnlyWhileTheNodeLivesAndIsNotFrozen) {
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<engine::Node>&)> meanwhile;
        bool runs;
    };
    for (const Case& c : {Case{"node kept", [](std::shared_ptr<engine::Node>&) {}, true},
                          Case{"node freed", [](std::shared_ptr<engine::Node>& n) { n.reset(); }, false},
                          Case{"node frozen", [](std::shared_ptr<engine::Node>& n) { n->freeze(); }, false}}) {
        SCOPED_TRACE(c.name);
        auto owner = engine::Node::create();
        int ran = 0;
        const int id = audio_->play("audio/tone_250ms.wav");
        // This form takes the node that owns the callback. The case then acts on that node after
        // the callback was set and before the sound runs out.
        audio_->setFinishCallback(id, *owner, [&ran](int, const std::string&) { ++ran; });
        c.meanwhile(owner);
        frames(30);
        // Half a second outlasts the 0.25 s sound, so it stops in all three cases. Only the
        // callback depends on the node.
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    }
}

TEST_F(VirtualAudio, AStoppedSoundNeverReportsAnEnd) {
    std::vector<int> finished;
    auto note = [&](int id, const std::string&) { finished.push_back(id); };
    const int voice = audio_->play("audio/tone_1300ms.mp3");
    const int tap = audio_->play("audio/tone_250ms.wav");
    ASSERT_NE(voice, tap);
    audio_->setFinishCallback(voice, note);
    audio_->setFinishCallback(tap, note);
    frames(30);  // the tap ends by itself at 0.25 s
    EXPECT_EQ(finished, std::vector<int>{tap});

    audio_->stop(voice);
    const int next = audio_->play("audio/tone_250ms.wav");
    audio_->setFinishCallback(next, note);
    // Five frames are 0.083 s, so `next` is still playing when everything is stopped.
    frames(5);
    audio_->stopAll();
    // Longer than either sound could have lasted, so a late report for a stopped one would show up
    // here.
    frames(200);
    EXPECT_EQ(finished, std::vector<int>{tap});
    EXPECT_EQ(audio_->getState(voice), AudioState::Stopped);
    EXPECT_EQ(audio_->getState(next), AudioState::Stopped);
    EXPECT_EQ(named("audio-end").size(), 1u);
    const auto stops = named("audio-stop");
    // One stop event comes from `stop` and one from `stopAll`. The tap had already ended by itself
    // and gets none.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].num("id"), voice);
    EXPECT_EQ(stops[1].num("id"), next);
    audio_->stop(voice);  // a second stop is not a second event
    EXPECT_EQ(named("audio-stop").size(), 2u);
}

TEST_F(VirtualAudio, AFinishCallBackMayStopAndStartSounds) {
    // Replaces the file's real 0.25 s, so both sounds end on frame 30 and the second is still
    // pending when the first one's callback runs.
    backend_->setDurationOverride("audio/tone_250ms.wav", 0.5);
    std::vector<std::string> log;
    const int first = audio_->play("audio/tone_250ms.wav");
    const int second = audio_->play("audio/tone_250ms.wav");  // ends in the same frame
    int third = AudioEngine::kInvalidId;
    audio_->setFinishCallback(second, [&](int, const std::string&) { log.push_back("second"); });
    // Set after the callback of `second`, yet it runs first: ends are handled here in the order
    // the sounds were played, not the order the callbacks were set.
    audio_->setFinishCallback(first, [&](int, const std::string&) {
        log.push_back("first");
        audio_->stopAll();  // drops `second` even though it has just run out too
        third = audio_->play("audio/tone_250ms.wav");
        audio_->setFinishCallback(third, [&](int, const std::string&) { log.push_back("third"); });
    });
    frames(30);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // A sound started inside a callback must survive the update that is still running, and it ends
    // 30 frames later.
    EXPECT_EQ(audio_->getState(third), AudioState::Playing);
    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    const auto ends = named("audio-end");
    // `second` was stopped before its end was reported, so it leaves no end event although its
    // time was up.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].num("id"), first);
    EXPECT_EQ(ends[1].num("id"), third);
}

TEST_F(VirtualAudio, PausedSoundsWaitAndLoopingOnesNeverEnd) {
    int ended = 0;
    const int voice = audio_->play("audio/tone_1300ms.mp3");
    const int theme = audio_->play("audio/tone_250ms.wav", true, 0.3f);
    audio_->setFinishCallback(voice, [&](int, const std::string&) { ++ended; });
    audio_->setFinishCallback(theme, [&](int, const std::string&) { ++ended; });
    frames(30);  // voice at 0.5 s
    audio_->pauseAll();
    EXPECT_EQ(audio_->getState(voice), AudioState::Paused);
    EXPECT_EQ(audio_->getState(theme), AudioState::Paused);
    // Ten seconds of updates while paused must not use up any of the voice's remaining 0.8 s.
    frames(600);
    EXPECT_EQ(ended, 0);
    audio_->resumeAll();
    EXPECT_EQ(audio_->getState(voice), AudioState::Playing);
    // 30 frames before the pause and 47 after it make 77, one short of the 78 the voice needs.
    frames(47);  // 1.283 s played
    EXPECT_EQ(ended, 0);
    frames(1);
    EXPECT_EQ(ended, 1);
    frames(600);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(audio_->getState(theme), AudioState::Playing);
    // Pausing two sounds gives one event for the whole call, not one for each sound.
    EXPECT_EQ(named("audio-pause-all").size(), 1u);
    EXPECT_EQ(named("audio-resume-all").size(), 1u);
}

TEST_F(VirtualAudio, MissingOrUnplayableFilesAreRefusedWithMinusOne) {
    lmtest::ScratchDir dir;
    dir.put("audio/notes.mp3", "these are not sounds");
    // The folder is added to the search paths, not put in their place. The first file below is
    // found nowhere, while the second is found but cannot be played.
    files_.addSearchPath(dir.path());
    lmtest::LogCapture log;
    EXPECT_EQ(audio_->play("sound/hijaiyah/29.mp3"), AudioEngine::kInvalidId);
    EXPECT_EQ(audio_->play("audio/notes.mp3"), AudioEngine::kInvalidId);
    ASSERT_EQ(log.warnings().size(), 2u);
    EXPECT_NE(log.warnings()[0].find("sound/hijaiyah/29.mp3"), std::string::npos);
    EXPECT_NE(log.warnings()[1].find("audio/notes.mp3"), std::string::npos);
    // Calls with the invalid id do nothing.
    audio_->setVolume(AudioEngine::kInvalidId, 0.5f);
    audio_->setFinishCallback(AudioEngine::kInvalidId, [](int, const std::string&) { FAIL(); });
    audio_->stop(AudioEngine::kInvalidId);
    EXPECT_EQ(audio_->getState(AudioEngine::kInvalidId), AudioState::Stopped);
    frames(10);
    // Refused plays and calls with the invalid id leave no trace events, not even a stop.
    EXPECT_TRUE(events_.empty());
}

TEST_F(VirtualAudio, VolumeChangesAreClampedAndReported) {
    const int id = audio_->play("audio/tone_250ms.wav", true, 1.0f);
    audio_->setVolume(id, 0.1f);
    EXPECT_FLOAT_EQ(backend_->volume(id), 0.1f);
    audio_->setVolume(id, 3.0f);
    // The clamped value is what reaches the backend, and the event reports that same value, not
    // the 3.0 asked for.
    EXPECT_FLOAT_EQ(backend_->volume(id), 1.0f);
    const auto v = named("audio-volume");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].num("id"), id);
    // 0.1f widened to double is not exactly 0.1, hence the tolerance; 1.0 is exact in both types.
    EXPECT_NEAR(v[0].num("volume"), 0.1, 1e-6);
    EXPECT_EQ(v[1].num("volume"), 1.0);
}

TEST_F(VirtualAudio, ATakeWrittenAgainUnderItsNameGetsItsNewLength) {
    // The same bytes but half the rate: 0.5 s instead of 0.25 s, the file's size unchanged.
    const std::string quick = fixture("tone_250ms.wav");
    ASSERT_GT(quick.size(), 36u);
    std::string slow = quick;
    for (size_t at : {24u, 28u}) {  // sample rate, bytes a second (8-bit mono)
        slow[at] = static_cast<char>(4000 & 0xff);
        slow[at + 1] = static_cast<char>(4000 >> 8);
    }
    lmtest::ScratchDir dir;
    const std::string path = dir.put("voices/sound/hijaiyah/2.wav", quick);
    files_.addSearchPath(dir.path() + "/voices");
    auto lastsFrames = [&] {
        const int id = audio_->play("sound/hijaiyah/2.wav");
        int n = 0;
        while (audio_->getState(id) == AudioState::Playing && n < 600) {
            frames(1);
            ++n;
        }
        return n;
    };
    EXPECT_EQ(lastsFrames(), 15);
    // Re-recorded: written atomically, as the app keeps its takes.
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, slow));
    EXPECT_EQ(lastsFrames(), 30);
    // Rewritten in place with the old bytes, a moment later.
    dir.put("voices/sound/hijaiyah/2.wav", quick);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
    EXPECT_EQ(lastsFrames(), 15);
    // Unchanged: the length kept from the last probe.
    EXPECT_EQ(lastsFrames(), 15);
}

TEST_F(VirtualAudio, AfterShutdownPlaysAreRefused) {
    const int id = audio_->play("audio/tone_250ms.wav");
    audio_->shutdown();
    EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    // The file is the one that played a moment ago, so the refusal comes from the shutdown and not
    // from the path.
    EXPECT_EQ(audio_->play("audio/tone_250ms.wav"), AudioEngine::kInvalidId);
}

// ---------------------------------------------------------------- in a running engine

TEST(EngineAudio, EndsArriveFromTheFrameLoopAtTheDirectorsTime) {
    test::Harness h;
    h.run(engine::Scene::create());
    auto& audio = h.engine().audio();
    h.frames(6);  // 0.1 s
    // Negative until the callback runs, so the check after frame 77 can tell that it has not been
    // called yet.
    double calledAt = -1;
    const int id = audio.play("audio/tone_1300ms.mp3");
    ASSERT_NE(id, AudioEngine::kInvalidId);
    audio.setFinishCallback(id, [&](int, const std::string&) { calledAt = h.time(); });
    h.background();
    // These 120 frames would outlast the whole sound if they counted. Only 6 + 78 frames do, which
    // puts the end at 1.4 s.
    h.frames(120);  // the loop is stopped: no time passes for the sound
    h.foreground();
    h.frames(77);
    EXPECT_LT(calledAt, 0);
    h.frames(1);
    EXPECT_NEAR(calledAt, 0.1 + 1.3, 1e-9);
    const auto ends = h.events("audio-end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].t, 1.4, 1e-9);
    EXPECT_EQ(ends[0].str("path"), "audio/tone_1300ms.mp3");
}

// Sounds follow the scene: a scene's declared effects are decoded as it is
// built, the ones it played are decoded at its next building, and when it is
// shown the decoded sounds of other scenes are freed unless they still sound;
// the looping theme is never held.
TEST(SceneSounds, EffectsAreDecodedWhenTheirSceneIsBuiltAndFreedWhenAnotherIsShown) {
    FileUtils files;
    files.setSearchPaths({LM_TEST_DATA});
    Trace trace;
    auto owned = std::make_unique<test::DecodingAudioBackend>();
    // The reference is taken before the engine receives ownership, and the test reads the
    // backend's records through it.
    test::DecodingAudioBackend& backend = *owned;
    AudioEngine audio(std::move(owned), files, trace);
    // The backend's records are compared by full path, so the names are resolved once here.
    const std::string beep = files.findFile("platform/beep_250ms.mp3");
    const std::string tone = files.findFile("audio/tone_1300ms.mp3");
    const std::string wav = files.findFile("audio/tone_250ms.wav");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) audio.update(1.0 / 60);
    };
    using Set = std::set<std::string>;
    using List = std::vector<std::string>;

    // The menu declares its beep while it is built: decoded before any play.
    audio.declareSceneSound("Menu", "platform/beep_250ms.mp3");
    audio.sceneBuilt("Menu");
    EXPECT_EQ(backend.decoded, Set{beep});
    audio.sceneShown("Menu");
    audio.play("platform/beep_250ms.mp3");
    audio.play("audio/tone_250ms.wav", true);  // the theme
    frames(30);                                // the beep is over
    // Neither play decoded anything: the beep was ready since the building, and a looping sound
    // does not count as an effect to hold.
    EXPECT_EQ(backend.decodedOnPlay, List{});

    // The game declares nothing: its voice is decoded by its first play,
    // counted for the game although the menu still shows (a transition).
    audio.sceneBuilt("Game");
    audio.play("audio/tone_1300ms.mp3");
    // The file was not decoded ahead, so this play had to do it. It is booked for the scene built
    // last, which is why showing the game keeps it.
    EXPECT_EQ(backend.decodedOnPlay, List{tone});
    audio.sceneShown("Game");
    EXPECT_EQ(backend.decoded, Set{tone}) << "the menu's beep was kept, or the game's voice freed";
    // Only 0.1 s of the 1.3 s voice passes, so it is still sounding when the menu returns.
    frames(6);

    audio.declareSceneSound("Menu", "platform/beep_250ms.mp3");
    audio.sceneBuilt("Menu");
    audio.sceneShown("Menu");
    EXPECT_EQ(backend.decoded, (Set{beep, tone})) << "the menu's beep ahead; the game's voice still sounds";
    // 6 + 90 = 96 frames exceed the 78 the voice lasts. It is freed only when a scene is shown
    // again, not when it ends.
    frames(90);                // the voice is over
    audio.sceneShown("Menu");  // the end of a transition to the same scene
    EXPECT_EQ(backend.decoded, Set{beep});

    // Built again, the game gets the voice it played last time ahead of its play.
    const int decodes = backend.decodes;
    audio.sceneBuilt("Game");
    // Exactly one new decode: the engine remembered what the game played last time, although the
    // game declared nothing.
    EXPECT_EQ(backend.decodes, decodes + 1);
    EXPECT_TRUE(backend.decoded.count(tone));
    audio.play("audio/tone_1300ms.mp3");
    audio.sceneShown("Game");
    EXPECT_EQ(backend.decoded, Set{tone});
    // The list still has its single entry from the first play, so the second play found the sound
    // ready.
    EXPECT_EQ(backend.decodedOnPlay, List{tone}) << "decoded on a play a second time";
    // The theme has looped since the first menu, yet its file was not kept decoded.
    EXPECT_FALSE(backend.decoded.count(wav));

    // A declared file that is not there changes nothing.
    audio.declareSceneSound("Game", "audio/no_such_voice.mp3");
    audio.sceneBuilt("Game");
    EXPECT_EQ(backend.decoded, Set{tone});
}
