// Voice packs: the takes of one device exported and taken in on a fresh data
// folder give the same voices; a damaged, oversized or foreign pack changes
// nothing and is refused with exactly one log line saying why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/plist.h"
#include "shell/MyAudioManager.h"
#include "shell/RecordedVoices.h"
#include "shell/VoicePack.h"
#include "store/VorbisTakeEncoder.h"
#include "support/harness.h"

namespace {

// Samples per second for the takes built here, and the rate handed to makeGood; a length in
// seconds times this gives a sample count, so 0.5 s is 22050 samples.
constexpr int kRate = 44100;

// Builds a synthetic recording: 0.3 s of room, a tone of `hz` lasting `seconds`, then 0.5 s of
// room. It goes through makeGood, so keep gets a finished take. For take(0.5, 220) the input is
// 13230 + 22050 + 22050 samples, 1.3 s.
voicetake::Take take(double seconds, double hz) {
    std::vector<float> x(static_cast<size_t>(0.3 * kRate), 0.f);
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The half-sine envelope is zero at both ends and peaks at 0.3 midway, so the tone starts
        // and stops without a click.
        x.push_back(static_cast<float>(0.3 * std::sin(3.14159 * t / seconds) * std::sin(2 * 3.14159 * hz * t)));
    }
    x.resize(x.size() + static_cast<size_t>(0.5 * kRate), 0.f);
    // A faint ripple over the whole take keeps the room parts from being exact zeros. It comes
    // from the index, not from a random source, so every run gets the same samples.
    for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.0001 * std::sin(i * 1.3));
    return voicetake::makeGood(x, kRate);
}

// ASSERT_TRUE needs a void function and returns from this one alone; the calling test goes on
// after a failed open.
void writeFile(const std::string& path, const std::string& bytes) {
    // Mode "wb" truncates, so one path can be written again for each case without bytes of the
    // last one staying behind.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The size is passed explicitly, so zero bytes inside a pack are written too.
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Counts the refusal lines since the events were last cleared. Other log lines are left out, so a
// test can ask for exactly one refusal even when something else logs.
int refusals(const test::Harness& h) {
    int n = 0;
    for (const auto& e : h.events("log"))
        if (e.str("text").find("voices: the pack") != std::string::npos) ++n;
    return n;
}

// RecordedVoices is reached through a static get(), so its state outlives a harness. The fixture
// resets it around each test, and twoTakePack resets it again between the device that makes the
// pack and the one that takes it in.
class VoicePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordedVoices::resetForTesting();
        RecordedVoices::setEncoder(std::make_unique<VorbisTakeEncoder>());
    }
    void TearDown() override {
        RecordedVoices::resetForTesting();
        RecordedVoices::setEncoder(nullptr);
    }
    // The pack of a device with two takes, made in its own data folder.
    std::string twoTakePack() {
        // Local on purpose: this harness ends with the function, so the caller's own harness is
        // the only one alive during an import.
        test::Harness maker;
        auto& voices = RecordedVoices::get();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(voices.keep("hijaiyah/3", take(0.5, 220)));
        EXPECT_TRUE(voices.keep("Dummatain/9", take(0.4, 180)));
        // The files are read back right below, so pending work has to be finished first.
        voices.flush();
        // The order is fixed: index 0 is hijaiyah/3 and index 1 is Dummatain/9, and the tests pick
        // them by index.
        originals_ = {*engine::FileUtils::readFile(voices.fileOf("hijaiyah/3")),
                      *engine::FileUtils::readFile(voices.fileOf("Dummatain/9"))};
        std::string pack = voicepack::make(voices, "Ustadzah Aisyah", "1.2.3");
        // Done while `maker` still exists, so the voices are dropped before the harness they were
        // kept under goes away.
        RecordedVoices::resetForTesting();
        return pack;
    }
    // Encoded bytes of the two takes as the first device stored them; empty until twoTakePack has
    // run.
    std::vector<std::string> originals_;
};

}  // namespace

TEST_F(VoicePackTest, ExportThenImportOnAFreshFolderGivesTheSameVoices) {
    const std::string pack = twoTakePack();
    // check gets only the bytes, no RecordedVoices, so the pack is judged before any device is
    // involved.
    const auto checked = voicepack::check(pack);
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(checked.recordedBy, "Ustadzah Aisyah");

    test::Harness device;  // another device: a data folder of its own, no takes
    auto& voices = RecordedVoices::get();
    // Shows that nothing leaked over from the first device; without this the count of 2 below
    // would not prove the import.
    EXPECT_EQ(voices.count(), 0);
    const std::string file = device.settingsDir() + "/paket.zip";
    writeFile(file, pack);
    std::string by;
    ASSERT_TRUE(voicepack::importFile(voices, file, &by));
    EXPECT_EQ(by, "Ustadzah Aisyah");
    voices.flush();
    ASSERT_EQ(voices.count(), 2);
    // Byte for byte, so an import that decoded and encoded the takes anew, and so altered them,
    // would fail here.
    EXPECT_EQ(*engine::FileUtils::readFile(voices.fileOf("hijaiyah/3")), originals_[0]);
    EXPECT_EQ(*engine::FileUtils::readFile(voices.fileOf("Dummatain/9")), originals_[1]);
    EXPECT_NEAR(voices.stored().at("hijaiyah/3").loudness, voicetake::kTargetLufs, 0.5);
    // A new audio manager, made after the import. Asked for the bundled .mp3 name, it has to play
    // the .ogg take instead.
    MyAudioManager::resetForTesting();
    MyAudioManager::getInstance()->playSfx("sound/Dummatain/9.mp3");
    ASSERT_EQ(device.events("audio-play").size(), 1u);
    EXPECT_EQ(device.events("audio-play")[0].str("path"), "sound/Dummatain/9.ogg");
    EXPECT_EQ(refusals(device), 0);
}

// The bad packs all derive from one good pack or are plain junk. Each is imported on a device that
// already has one take of its own, and that take must come through every case unchanged.
TEST_F(VoicePackTest, ABadPackChangesNothingAndSaysWhyOnce) {
    const std::string good = twoTakePack();
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x55;  // a byte of a take flipped: its checksum no longer holds
    // The closing record of a zip without a comment is 22 bytes long, so cutting 30 removes it
    // whole.
    std::string cut = good.substr(0, good.size() - 30);
    // The padding alone is as long as the limit, so the sum exceeds it whatever the size of the
    // good pack.
    std::string oversized = good + std::string(voicepack::kMaxPackBytes, '\0');
    // A pack naming an item the app does not have, its manifest rewritten with the file kept.
    std::string foreign = good;
    // Searching the raw bytes works because the manifest lies uncompressed in the zip. The closing
    // tag makes the match the item's key and not its file name, which goes on with ".ogg".
    const size_t at = foreign.find("Dummatain/9</string>");
    ASSERT_NE(at, std::string::npos);
    // Only the nine letters of "Dummatain" are replaced, so the key then reads "Sukun/9xx/9".
    foreign.replace(at, 9, "Sukun/9xx");  // same length: the zip stays well-formed apart from its checksum
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a damaged take", damaged, "checksum"},
        {"a pack cut short", cut, "zip"},
        {"an oversized pack", oversized, "larger than"},
        {"a changed manifest", foreign, "checksum"},
        {"not a zip at all", "PK\x03\x04 hello", "not a zip"},
        {"an empty file", "", "not a zip"},
    };
    test::Harness device;
    auto& voices = RecordedVoices::get();
    // The device's own take, of an item that is not in the pack, gives a failed import something
    // to damage.
    ASSERT_TRUE(voices.keep("Fathah/1", take(0.4, 200)));
    voices.flush();
    const std::string before = *engine::FileUtils::readFile(voices.fileOf("Fathah/1"));
    for (const auto& c : cases) {
        // Cleared per case, so the count of refusals and the last log line belong to this pack
        // alone.
        device.clearEvents();
        const std::string file = device.settingsDir() + "/bad.zip";
        writeFile(file, c.bytes);
        EXPECT_FALSE(voicepack::importFile(voices, file)) << c.what;
        voices.flush();
        EXPECT_EQ(refusals(device), 1) << c.what;
        const auto logs = device.events("log");
        ASSERT_FALSE(logs.empty()) << c.what;
        EXPECT_NE(logs.back().str("text").find(c.reason), std::string::npos) << c.what << ": " << logs.back().str("text");
        EXPECT_EQ(voices.count(), 1) << c.what;
        EXPECT_EQ(*engine::FileUtils::readFile(voices.fileOf("Fathah/1")), before) << c.what;
        // The flipped byte hits one take at most and leaves the other whole, so this also catches
        // an import that keeps the good part of a bad pack.
        EXPECT_EQ(voices.fileOf("hijaiyah/3"), "") << c.what;
    }
}

// These zips are well-formed, so the refusal has to come from what they hold. Apart from the zip
// with no manifest, each is the accepted pack at the end of the table with one or two things
// changed.
TEST_F(VoicePackTest, AWholePackAskingForWhatTheAppDoesNotKeepIsRefused) {
    // Called for its side effect: originals_[0] then holds a real encoded take to put into the
    // packs.
    twoTakePack();
    const std::string ogg = originals_[0];
    // Writes a manifest with a single item. Version and seconds stay fixed; the arguments are the
    // parts the cases vary.
    const auto manifest = [](const std::string& kind, const std::string& key, const std::string& file,
                             const std::string& format, double loudness) {
        engine::ValueMap item;
        item["key"] = key;
        item["file"] = file;
        item["format"] = format;
        item["loudness"] = loudness;
        item["seconds"] = 0.5;
        engine::ValueMap m;
        m["kind"] = kind;
        m["version"] = 1;
        m["items"] = engine::ValueArray{engine::Value(item)};
        return engine::writePlist(engine::Value(m));
    };
    const std::string kind = "lenteramengaji-voice-pack";
    const struct {
        const char* what;
        // Name and bytes of each zip entry. Some cases carry a manifest and no take, yet expect a
        // reason about kind or format, so those fields must be judged before the take is looked
        // for.
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    } cases[] = {
        {"another app's zip", {{"readme.txt", "hello"}}, "no manifest"},
        {"another kind of pack", {{"manifest.plist", manifest("photos", "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -18)}},
         "no voice pack"},
        {"an unknown item", {{"manifest.plist", manifest(kind, "Sukun/1", "sound/Sukun/1.ogg", "ogg-vorbis", -18)}, {"sound/Sukun/1.ogg", ogg}},
         "unknown item"},
        {"a format the app does not keep", {{"manifest.plist", manifest(kind, "Fathah/1", "sound/Fathah/1.mp3", "mp3", -18)}},
         "format"},
        {"a file outside its place", {{"manifest.plist", manifest(kind, "Fathah/1", "../../x.ogg", "ogg-vorbis", -18)}},
         "format"},
        {"a take that is not what it says", {{"manifest.plist", manifest(kind, "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -18)},
          {"sound/Fathah/1.ogg", "RIFF....WAVEfmt not ogg at all, not at all, not at all, no"}}, "is not ogg-vorbis"},
        {"a take far too quiet", {{"manifest.plist", manifest(kind, "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -30)},
          {"sound/Fathah/1.ogg", ogg}}, "loudness"},
        {"an oversized take", {{"manifest.plist", manifest(kind, "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -18)},
          {"sound/Fathah/1.ogg", ogg + std::string(voicepack::kMaxTakeBytes, 'x')}}, "too large"},
    };
    for (const auto& c : cases) {
        const auto checked = voicepack::check(voicepack::zipForTesting(c.entries));
        EXPECT_NE(checked.error.find(c.reason), std::string::npos) << c.what << ": " << checked.error;
        EXPECT_TRUE(checked.takes.empty() || !checked.error.empty()) << c.what;
    }
    // The same pack with a proper take is taken.
    const auto fine = voicepack::check(voicepack::zipForTesting(
        {{"manifest.plist", manifest(kind, "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -18)}, {"sound/Fathah/1.ogg", ogg}}));
    // The counterpart of the refusals: with every field right, the same manifest passes, so the
    // cases above failed for the part they changed.
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.takes.size(), 1u);
    // Who recorded a pack from elsewhere is shown on screen: one line of valid text, not too long.
    const struct {
        // In the second name the leading space and the trailing control characters go and the line
        // break becomes a space. In the third the valid two-byte letter stays, and the stray byte
        // FF becomes U+FFFD, the replacement character.
        std::string given, shown;
    } names[] = {
        {"Ustadz Ahmad", "Ustadz Ahmad"},
        {" Bu\nSiti\t\x01", "Bu Siti"},
        {"Ren\xC3\xA9 \xFF", "Ren\xC3\xA9 \xEF\xBF\xBD"},
        {std::string(100, 'a'), std::string(voicepack::kMaxNameCodePoints, 'a')},
    };
    for (const auto& n : names) {
        std::string m = manifest(kind, "Fathah/1", "sound/Fathah/1.ogg", "ogg-vorbis", -18);
        // The manifest helper sets no name, so the text is parsed, given recordedBy and written
        // out again.
        engine::Value v = *engine::parsePlist(m).value;
        engine::ValueMap d = v.asDict();
        d["recordedBy"] = n.given;
        const auto named = voicepack::check(voicepack::zipForTesting(
            {{"manifest.plist", engine::writePlist(engine::Value(d))}, {"sound/Fathah/1.ogg", ogg}}));
        // An untidy name is repaired and never a reason to refuse the pack.
        EXPECT_EQ(named.error, "");
        EXPECT_EQ(named.recordedBy, n.shown);
    }
}
