// Reading the subtitle timeline: good files in full, and every kind of bad
// file or line logged once with the file and the line named, the bad lines
// left out and the rest kept, never a crash.
#include <string>
#include <vector>

#include "engine/plist.h"
#include "song/Scene2Zarirur.h"
#include "song/Scene3Zarirur.h"
#include "song/SubtitleSheet.h"
#include "song_fixture.h"

namespace {

using songtest::LineSpec;
using songtest::lineXml;
using songtest::plist;
using songtest::SongTest;

// Relative to the scratch folder, the harness's resource path, so put() and the loader name the
// same file.
constexpr const char* kFile = "lagu/zarirur/subtitle.plist";

// A valid line of 0.25 + 0.5 + 0.75 = 1.5 s. Placed beside a bad line, it shows that the rest of
// the file is kept.
const std::string kGood = lineXml(LineSpec{"a1", "a2", 0.25, {{0.5, 100}, {0.75, 200}}});

class SubtitleSheetTest : public SongTest {
protected:
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, so a line that mentions
        // "warning: " further on is not counted.
        for (const auto& l : logLines())
            if (l.rfind("warning: ", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(SubtitleSheetTest, AGoodFileGivesEveryLineAndSegmentIntegersIncluded) {
    // The verse line uses <real> and the car line <integer> for its numbers; both must be read, as
    // a plist may hold whole numbers in either form.
    put(kFile, plist("<array><array>" + kGood + "</array><array>" +
                     "<dict><key>image1</key><string>b1</string><key>image2</key><string>b2</string>"
                     "<key>delay</key><integer>1</integer><key>waktu</key><array><dict><key>lama</key>"
                     "<integer>2</integer><key>panjang</key><integer>200</integer></dict></array></dict>" +
                     "</array></array>"));
    const SubtitleSheet s = SubtitleSheet::load();
    EXPECT_TRUE(warnings().empty());
    ASSERT_EQ(s.verse.size(), 1u);
    ASSERT_EQ(s.car.size(), 1u);
    EXPECT_EQ(s.verse[0].image1, "a1");
    EXPECT_EQ(s.verse[0].image2, "a2");
    EXPECT_FLOAT_EQ(s.verse[0].delay, 0.25f);
    ASSERT_EQ(s.verse[0].waktu.size(), 2u);
    EXPECT_FLOAT_EQ(s.verse[0].waktu[1].lama, 0.75f);
    EXPECT_FLOAT_EQ(s.verse[0].waktu[1].panjang, 200.f);
    EXPECT_FLOAT_EQ(s.car[0].delay, 1.f);
    EXPECT_FLOAT_EQ(s.car[0].waktu[0].lama, 2.f);
}

TEST_F(SubtitleSheetTest, BadFilesAndLinesAreLoggedWithTheirPlaceAndSkipped) {
    // Builds a line lacking just the named key, so a warning can be traced to that key. Its waktu
    // is an empty array, which is valid in itself.
    auto line = [](const std::string& without) {
        std::string x;
        if (without != "image1") x += "<key>image1</key><string>a1</string>";
        if (without != "image2") x += "<key>image2</key><string>a2</string>";
        if (without != "delay") x += "<key>delay</key><real>0.5</real>";
        if (without != "waktu") x += "<key>waktu</key><array/>";
        return "<dict>" + x + "</dict>";
    };
    struct Case {
        const char* what;
        std::string file;  // "" = no file at all
        // Number of lines that must be left in each list after the bad ones are dropped.
        size_t verse, car;
        std::vector<std::string> logged;  // parts of the one warning expected, in order of lines
    };
    const std::vector<Case> cases = {
        {"missing file", "", 0, 0, {"lagu/zarirur/absent.plist: cannot be read"}},
        {"not a plist", "<plist><array>", 0, 0, {"lagu/zarirur/subtitle.plist: "}},
        {"root is a dict", plist("<dict/>"), 0, 0, {"the root is not an array"}},
        {"no root entries", plist("<array/>"), 0, 0, {"0 root entries, 2 expected"}},
        {"one root entry", plist("<array><array>" + kGood + "</array></array>"), 1, 0,
         {"1 root entries, 2 expected"}},
        {"entry 1 not an array", plist("<array><array>" + kGood + "</array><string>x</string></array>"), 1, 0,
         {"root entry 1 is not an array"}},
        {"line without image1", plist("<array><array>" + line("image1") + kGood + "</array><array/></array>"), 1,
         0, {"root entry 0 line 0: no \"image1\""}},
        {"line without image2", plist("<array><array>" + kGood + line("image2") + "</array><array/></array>"), 1,
         0, {"root entry 0 line 1: no \"image2\""}},
        {"line without delay", plist("<array><array/><array>" + line("delay") + kGood + "</array></array>"), 0, 1,
         {"root entry 1 line 0: no \"delay\""}},
        {"line without waktu", plist("<array><array/><array>" + kGood + line("waktu") + "</array></array>"), 0, 1,
         {"root entry 1 line 1: no \"waktu\""}},
        {"segment without panjang",
         plist("<array><array><dict><key>image1</key><string>a</string><key>image2</key><string>b</string>"
               "<key>delay</key><real>0</real><key>waktu</key><array><dict><key>lama</key><real>1</real></dict>"
               "</array></dict></array><array/></array>"),
         0, 0, {"root entry 0 line 0: segment 0: no \"panjang\""}},
        {"negative length",
         plist("<array><array><dict><key>image1</key><string>a</string><key>image2</key><string>b</string>"
               "<key>delay</key><real>0</real><key>waktu</key><array><dict><key>lama</key><real>-1</real>"
               "<key>panjang</key><real>5</real></dict></array></dict></array><array/></array>"),
         0, 0, {"root entry 0 line 0: segment 0: \"lama\" is not a time"}},
        {"delay is text",
         plist("<array><array><dict><key>image1</key><string>a</string><key>image2</key><string>b</string>"
               "<key>delay</key><string>soon</string><key>waktu</key><array/></dict></array><array/></array>"),
         0, 0, {"root entry 0 line 0: \"delay\" is not a time"}},
        {"third car line", plist("<array><array/><array>" + kGood + kGood + kGood + "</array></array>"), 0, 2,
         {"root entry 1 line 2: only 2 lines have a picture group"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new engine, so nothing kept by the previous one can hide a change of
        // the file on disk.
        restart();
        const std::string file = c.file.empty() ? "lagu/zarirur/absent.plist" : kFile;
        if (!c.file.empty()) put(kFile, c.file);
        // Discards what restart() logged, so the warnings counted below come from this load alone.
        h->clearEvents();
        const SubtitleSheet s = SubtitleSheet::load(file);
        EXPECT_EQ(s.verse.size(), c.verse);
        EXPECT_EQ(s.car.size(), c.car);
        // The engine's own lookup warning comes first for a missing file.
        auto w = warnings();
        // Dropped only when there is more than one, so a lone warning is still compared with the
        // expected text.
        if (c.file.empty() && w.size() > 1) w.erase(w.begin());
        // The count must match exactly: a fault that is reported twice fails just as one that is
        // not reported. The first warning is printed to help find the cause.
        ASSERT_EQ(w.size(), c.logged.size()) << (w.empty() ? "" : w[0]);
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_NE(w[i].find(file), std::string::npos) << w[i];
            EXPECT_NE(w[i].find(c.logged[i]), std::string::npos) << w[i];
        }
        // Episodes built from what is left neither crash nor show a skipped line.
        auto* verse = attach(Scene2Zarirur::create(s));
        // Two seconds run past the 1.5 s of the good line, so its whole timeline is played, its
        // end included.
        h->advance(2.0);
        // The fourteen letters belong to the episode and not to the file, so they exist even when
        // no line was kept.
        EXPECT_EQ(verse->letters().size(), 14u);
        attach(Scene3Zarirur::create(s));
        h->advance(2.0);
    }
}

TEST_F(SubtitleSheetTest, AThirdCarLineGetsNoPicturesInTheCarRide) {
    // Uses the c frames, which no other line here has, so finding either name among the children
    // can only come from the third line.
    const std::string third = lineXml(LineSpec{"c1", "c2", 0.0, {{0.5, 120}}});
    put(kFile, plist("<array><array/><array>" + kGood + kGood + third + "</array></array>"));
    auto* car = attach(Scene3Zarirur::create());
    for (const auto& c : car->getChildren()) EXPECT_NE(c->picturePath(), "c1");
    // The two kept lines last 3.0 s, and a third would run until 3.5. After 5 s a highlight added
    // late would have turned up as well.
    h->advance(5.0);
    for (const auto& c : car->getChildren()) EXPECT_NE(c->picturePath(), "c2");
}

}  // namespace
