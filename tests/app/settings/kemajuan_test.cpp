// The progress view's figures: minutes a day and the CSV for a teacher.
#include <gtest/gtest.h>

#include "settings/Kemajuan.h"

namespace {

constexpr double kDay = 24 * 3600.0;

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
    for (int i = 0; i < 20; ++i) answers.push_back(at(now - 10, 0, 0));
    const auto minutes = Kemajuan::minutesPerDay(answers, now);
    ASSERT_EQ(minutes.size(), 28u);
    EXPECT_NEAR(minutes[27], 2.0, 1e-9);  // 30 + 30 + 20 * 3 seconds
    EXPECT_NEAR(minutes[24], 1.0, 1e-9);  // 90 seconds count as one minute
    double rest = 0;
    for (size_t d = 0; d < 24; ++d) rest += minutes[d];
    EXPECT_DOUBLE_EQ(rest, 0.0) << "the answer of 40 days ago is outside the four weeks";
}

TEST(Kemajuan, TheCsvHasAHeaderAndALineAnAnswer) {
    const std::string text = Kemajuan::csv({at(0, 2.25, 3, false), at(86400, 0, 0)});
    EXPECT_EQ(text,
              "waktu,kegiatan,soal,jawaban,benar,detik,pilihan\n"
              "1970-01-01T00:00:00Z,Play2,5a,5i,0,2.2,3\n"
              "1970-01-02T00:00:00Z,Belajar3,5a,,0,0.0,0\n");
}

}  // namespace
