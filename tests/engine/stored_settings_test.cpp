#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/scratch.h"
#include "engine/stored_settings.h"
#include "engine/trace.h"

using engine::FileUtils;
using engine::StoredSettings;
using engine::Trace;
using engine::TraceEvent;
using lmtest::LogCapture;
using lmtest::ScratchDir;

namespace {

std::string contentsOf(const std::string& path) {
    return FileUtils::readFile(path).value_or("<unreadable>");
}

}  // namespace

TEST(StoredSettings, ValuesSurviveARestartWithFullPrecision) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    const double third = 1.0 / 3.0;
    const double tiny = 4.9406564584124654e-324;
    {
        StoredSettings s(file, trace);
        s.setIntegerForKey("bermain1", 3);
        s.setIntegerForKey("max", std::numeric_limits<int>::max());
        s.setIntegerForKey("min", std::numeric_limits<int>::min());
        s.setBoolForKey("bgmusic_play", true);
        s.setBoolForKey("awal", false);
        s.setDoubleForKey("rata2_Play2", third);
        s.setDoubleForKey("tiny", tiny);
        s.setIntegerForKey("bermain1", 4);  // a later write replaces the earlier one
    }
    StoredSettings again(file, trace);
    EXPECT_EQ(again.getIntegerForKey("bermain1"), 4);
    EXPECT_EQ(again.getIntegerForKey("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.getIntegerForKey("min"), std::numeric_limits<int>::min());
    EXPECT_TRUE(again.getBoolForKey("bgmusic_play"));
    EXPECT_FALSE(again.getBoolForKey("awal", true));
    EXPECT_EQ(again.getDoubleForKey("rata2_Play2"), third);
    EXPECT_EQ(again.getDoubleForKey("tiny"), tiny);
}

TEST(StoredSettings, AbsentKeysAndValuesOfAnotherTypeReadAsTheCallersDefault) {
    ScratchDir dir;
    Trace trace;
    StoredSettings s(dir.file("settings.plist"), trace);
    EXPECT_EQ(s.getIntegerForKey("never"), 0);
    EXPECT_EQ(s.getIntegerForKey("never", 9), 9);
    EXPECT_TRUE(s.getBoolForKey("never", true));
    EXPECT_EQ(s.getDoubleForKey("never", 2.5), 2.5);

    s.setIntegerForKey("n", 1);
    s.setBoolForKey("b", true);
    s.setDoubleForKey("d", 0.5);
    EXPECT_FALSE(s.getBoolForKey("n", false));
    EXPECT_EQ(s.getDoubleForKey("n", -1.0), -1.0);
    EXPECT_EQ(s.getIntegerForKey("b", 7), 7);
    EXPECT_EQ(s.getIntegerForKey("d", 7), 7);
    EXPECT_FALSE(s.getBoolForKey("d", false));

    // Hand-edited files: a string or an out-of-range integer is not an int.
    const std::string edited = dir.put("edited.plist",
                                       "<plist><dict><key>s</key><string>5</string>"
                                       "<key>huge</key><integer>4294967296</integer></dict></plist>");
    StoredSettings e(edited, trace);
    EXPECT_EQ(e.getIntegerForKey("s", -1), -1);
    EXPECT_EQ(e.getIntegerForKey("huge", -1), -1);
}

TEST(StoredSettings, EveryWriteIsReportedWithKeyTypeAndValue) {
    Trace trace;
    std::vector<TraceEvent> events;
    trace.addListener([&](const TraceEvent& e) {
        if (e.ev == "store") events.push_back(e);
    });
    StoredSettings s("", trace);  // in memory
    s.setIntegerForKey("bermain2", 5);
    s.setBoolForKey("awal", true);
    s.setDoubleForKey("rata2_Play3", 3.0);
    s.setIntegerForKey("bermain2", 5);  // the same value again is still a write
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].str("key"), "bermain2");
    EXPECT_EQ(events[0].str("type"), "int");
    EXPECT_EQ(std::get<int64_t>(*events[0].field("value")), 5);
    EXPECT_EQ(events[1].str("type"), "bool");
    EXPECT_EQ(std::get<bool>(*events[1].field("value")), true);
    EXPECT_EQ(events[2].str("type"), "double");
    EXPECT_EQ(std::get<double>(*events[2].field("value")), 3.0);
    EXPECT_EQ(events[3].str("key"), "bermain2");
    EXPECT_EQ(s.getIntegerForKey("bermain2"), 5);
}

TEST(StoredSettings, EachWriteLandsOnDiskAtOnceInAMissingFolder) {
    ScratchDir dir;
    const std::string file = dir.file("data/user/settings.plist");
    Trace trace;
    StoredSettings s(file, trace);
    EXPECT_FALSE(ScratchDir::exists(file));  // reading alone writes nothing
    s.setIntegerForKey("belajar1", 1);
    // Another reader sees it without any flush or destruction.
    StoredSettings other(file, trace);
    EXPECT_EQ(other.getIntegerForKey("belajar1"), 1);
    EXPECT_FALSE(ScratchDir::exists(FileUtils::temporaryPathFor(file)));
}

namespace {
[[noreturn]] void dieBeforeRename(const std::string&) {
    ::_exit(0);
}
}  // namespace

TEST(StoredSettings, ACrashBetweenWriteAndRenameKeepsThePreviousValues) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    {
        StoredSettings s(file, trace);
        s.setIntegerForKey("bermain1", 1);
        s.setBoolForKey("bgmusic_play", true);
    }
    // The child writes a new value and dies after the temporary file is
    // complete but before it replaces the settings.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileUtils::setBeforeRenameHookForTests(&dieBeforeRename);
        StoredSettings s(file, trace);
        s.setIntegerForKey("bermain1", 99);
        ::_exit(1);  // not reached when the hook fires
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write did not reach the point before the rename";
    const std::string tmp = FileUtils::temporaryPathFor(file);
    ASSERT_TRUE(ScratchDir::exists(tmp));

    LogCapture log;
    StoredSettings after(file, trace);
    EXPECT_EQ(after.getIntegerForKey("bermain1"), 1);  // the leftover is not the settings
    EXPECT_TRUE(after.getBoolForKey("bgmusic_play"));
    EXPECT_TRUE(log.warnings().empty());

    after.setIntegerForKey("bermain2", 2);  // the leftover does not stand in the way
    EXPECT_FALSE(ScratchDir::exists(tmp));
    StoredSettings reread(file, trace);
    EXPECT_EQ(reread.getIntegerForKey("bermain1"), 1);
    EXPECT_EQ(reread.getIntegerForKey("bermain2"), 2);
}

TEST(StoredSettings, AHalfWrittenLeftoverTemporaryFileIsIgnoredAndReplaced) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    { StoredSettings(file, trace).setIntegerForKey("jml_Play2", 4); }
    const std::string good = contentsOf(file);
    dir.put("settings.plist.tmp", good.substr(0, good.size() / 2));
    StoredSettings s(file, trace);
    EXPECT_EQ(s.getIntegerForKey("jml_Play2"), 4);
    s.setIntegerForKey("jml_Play2", 5);
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("jml_Play2"), 5);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.plist"});
}

struct BadFileCase {
    const char* name;
    // Made from a good file holding bermain1 = 7.
    std::string (*make)(const std::string& good);
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredSettingsBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(StoredSettingsBadFile, LoadsDefaultsWarnsAndKeepsTheBadCopyAside) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    { StoredSettings(file, trace).setIntegerForKey("bermain1", 7); }
    const std::string bad = GetParam().make(contentsOf(file));
    dir.put("settings.plist", bad);

    LogCapture log;
    StoredSettings s(file, trace);
    EXPECT_EQ(s.getIntegerForKey("bermain1"), 0);
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_NE(log.warnings()[0].find(file), std::string::npos) << log.warnings()[0];
    const std::string aside = file + ".bad-1";
    ASSERT_TRUE(ScratchDir::exists(aside));
    EXPECT_EQ(contentsOf(aside), bad);

    // New writes go to a fresh file; the bad copy stays as it was.
    s.setIntegerForKey("bermain2", 1);
    EXPECT_EQ(contentsOf(aside), bad);
    StoredSettings reread(file, trace);
    EXPECT_EQ(reread.getIntegerForKey("bermain2"), 1);
    EXPECT_EQ(reread.getIntegerForKey("bermain1"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSettingsBadFile,
    testing::Values(
        BadFileCase{"truncated", [](const std::string& g) { return g.substr(0, g.size() * 2 / 3); }},
        BadFileCase{"empty", [](const std::string&) { return std::string(); }},
        BadFileCase{"garbage", [](const std::string&) { return std::string("\x7f\x45LF\x02\x01\x00", 7); }},
        BadFileCase{"root_not_a_dict",
                    [](const std::string&) { return std::string("<plist><array/></plist>"); }},
        BadFileCase{"duplicate_keys",
                    [](const std::string&) {
                        return std::string(
                            "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>");
                    }}),
    [](const testing::TestParamInfo<BadFileCase>& p) { return std::string(p.param.name); });

TEST(StoredSettings, ASecondBadFileNeverReplacesTheFirstBadCopy) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    LogCapture log;
    dir.put("settings.plist", "first bad");
    { StoredSettings s(file, trace); }
    dir.put("settings.plist", "second bad");
    { StoredSettings s(file, trace); }
    EXPECT_EQ(contentsOf(file + ".bad-1"), "first bad");
    EXPECT_EQ(contentsOf(file + ".bad-2"), "second bad");
}

TEST(StoredSettings, AFailedWriteKeepsTheValueAndFlushRetriesIt) {
    ScratchDir dir;
    dir.put("blocker", "a file where the settings folder should be");
    const std::string file = dir.file("blocker/settings.plist");
    Trace trace;
    LogCapture log;
    StoredSettings s(file, trace);
    s.setIntegerForKey("bermain3", 3);
    EXPECT_EQ(s.getIntegerForKey("bermain3"), 3);
    EXPECT_FALSE(log.warnings().empty());
    EXPECT_FALSE(s.flush());

    ::unlink(dir.file("blocker").c_str());
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("bermain3"), 3);
}
