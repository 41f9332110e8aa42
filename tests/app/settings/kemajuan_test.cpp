// The progress view's figures: minutes a day and the CSV for a teacher,
// saved in the data folder or, where the platform has them, downloaded.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/label.h"
#include "engine/scratch.h"
#include "settings/Kemajuan.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "support/harness.h"

namespace {

constexpr double kDay = 24 * 3600.0;

// Options decide the kind of answer: with some it is a Play2 question on "5a", answered "5a" or
// wrongly "5i"; with 0 it is a Belajar3 card, which has no choice to record.
Answer at(double time, double seconds, int options, bool right = true) {
    Answer a;
    a.time = time;
    a.activity = options ? "Play2" : "Belajar3";
    a.item = "5a";
    a.choice = options ? (right ? "5a" : "5i") : "";
    a.right = right;
    a.seconds = seconds;
    a.options = options;
    return a;
}

TEST(Kemajuan, MinutesADayCountAnswersUpToAMinuteAndCardsAtThreeSeconds) {
    const double now = 1.7e9 + 12 * 3600;  // midday, whatever the zone
    std::vector<Answer> answers = {at(now - 40 * kDay, 30, 3), at(now - 3 * kDay, 90, 3), at(now - 60, 30, 3),
                                   at(now - 30, 30, 3)};
    // The cards carry 0 seconds of their own, so the minute they add comes wholly from the fixed
    // three seconds: 20 * 3 = 60.
    for (int i = 0; i < 20; ++i) answers.push_back(at(now - 10, 0, 0));
    const auto minutes = Kemajuan::minutesPerDay(answers, now);
    // The oldest day comes first: today is the last entry, 27, and three days ago is 27 - 3 = 24.
    ASSERT_EQ(minutes.size(), 28u);
    EXPECT_NEAR(minutes[27], 2.0, 1e-9);  // 30 + 30 + 20 * 3 seconds
    EXPECT_NEAR(minutes[24], 1.0, 1e-9);  // 90 seconds count as one minute
    double rest = 0;
    for (size_t d = 0; d < 24; ++d) rest += minutes[d];
    EXPECT_DOUBLE_EQ(rest, 0.0) << "the answer of 40 days ago is outside the four weeks";
}

TEST(Kemajuan, TheCsvHasAHeaderAndALineAnAnswer) {
    // Time 0 is the epoch, so the dates come out in UTC, and 86400 is one day on. 2.25 is exact in
    // binary, a tie at one decimal, and is written with the even digit as 2.2.
    const std::string text = Kemajuan::csv({at(0, 2.25, 3, false), at(86400, 0, 0)});
    EXPECT_EQ(text,
              "waktu,kegiatan,soal,jawaban,benar,detik,pilihan\n"
              "1970-01-01T00:00:00Z,Play2,5a,5i,0,2.2,3\n"
              "1970-01-02T00:00:00Z,Belajar3,5a,,0,0.0,0\n");
}

struct Offered {
    std::string name, bytes, type;
};

// Notes each offer before answering, so a refused one is counted too. The list is only referenced,
// since the fake itself is handed to the engine as a unique_ptr and the test reads the offers
// afterwards.
class FakeDownloads final : public engine::UserFiles {
public:
    FakeDownloads(std::vector<Offered>& offers, bool accept) : offers_(offers), accept_(accept) {}
    bool available() const override { return true; }
    bool offerBytes(const std::string& name, const std::string& bytes, const std::string& type) override {
        offers_.push_back({name, bytes, type});
        return accept_;
    }

private:
    std::vector<Offered>& offers_;
    bool accept_;
};

std::string labelText(test::Harness& h) {
    auto* label = dynamic_cast<engine::Label*>(h.findName("tersimpan"));
    return label ? label->getString() : "<none>";
}

// "Simpan CSV": a download where the platform has them (accepted or
// refused), else the file beside the settings. Either way the content is
// the chosen child's answers, and a download leaves the data folder alone.
TEST(Kemajuan, TheCsvGoesToTheDownloadsWhereThereAreSomeElseToTheDataFolder) {
    struct Case {
        const char* what;
        bool downloads, accept;
        const char* label;
    };
    for (const Case c : {Case{"data folder", false, false, "Tersimpan:\njawaban-anak-1.csv"},
                         Case{"download", true, true, "Diunduh:\njawaban-anak-1.csv"},
                         Case{"refused download", true, false, "Tidak dapat diunduh"}}) {
        SCOPED_TRACE(c.what);
        // Both are reached through static calls and outlive a harness; without the reset a case
        // could start with the answers of the one before.
        MyAudioManager::resetForTesting();
        Learner::reset();
        // Declared before the harness so that it is destroyed after it: the fake inside refers to
        // this list.
        std::vector<Offered> offers;
        test::HarnessConfig config;
        if (c.downloads)
            config.backends = [&](engine::EngineConfig& ec) {
                ec.userFiles = std::make_unique<FakeDownloads>(offers, c.accept);
            };
        test::Harness h(config);
        Learner::answer("Play1", "5", "7", false, 3);
        Kemajuan::profile = 0;
        h.run(Kemajuan::createScene());
        h.frames(1);
        // Capturing starts once the scene is up, so only warnings from the tap onwards are
        // counted.
        lmtest::LogCapture log;
        ASSERT_TRUE(h.tapName("b_csv"));
        h.frames(1);
        EXPECT_EQ(labelText(h), c.label);
        size_t refusals = 0;
        for (const auto& w : log.warnings()) refusals += w.find("progress:") != std::string::npos ? 1 : 0;
        // Only the refused download warns, and once; in the data folder case accept is false but
        // plays no part.
        EXPECT_EQ(refusals, c.accept || !c.downloads ? 0u : 1u);

        const std::string file = h.settingsDir() + "/jawaban-anak-1.csv";
        std::string content;
        if (c.downloads) {
            ASSERT_EQ(offers.size(), 1u);
            EXPECT_EQ(offers[0].name, "jawaban-anak-1.csv");
            EXPECT_EQ(offers[0].type, "text/csv");
            content = offers[0].bytes;
            EXPECT_FALSE(std::ifstream(file).good()) << "nothing written to the data folder";
        } else {
            std::ifstream in(file);
            ASSERT_TRUE(in.good());
            std::ostringstream text;
            text << in.rdbuf();
            content = text.str();
        }
        EXPECT_EQ(content.rfind("waktu,kegiatan,soal,jawaban,benar,detik,pilihan\n", 0), 0u) << content;
        // The outer commas pin whole fields: question 5, answer 7, wrong. The time before them is
        // not fixed by the test, so it is left out.
        EXPECT_NE(content.find(",Play1,5,7,0,"), std::string::npos) << content;
        Learner::reset();
    }
}

}  // namespace
