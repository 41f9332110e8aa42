#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "support/harness.h"

using engine::FileUtils;
using engine::StoredSettings;
using engine::Trace;
using engine::TraceEvent;
using lmtest::LogCapture;
using lmtest::ScratchDir;

namespace {

// Gives a marker text when the file can't be read, so a missing file shows up as a plain mismatch
// in the comparison instead of dereferencing an empty optional.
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
        s.setStringForKey("direkam_oleh", "Bu <Siti> & \"Nur'aini\" \xC3\xA9");  // markup and UTF-8 in a name
        s.setStringForKey("kosong", "");
    }
    StoredSettings again(file, trace);
    EXPECT_EQ(again.getIntegerForKey("bermain1"), 4);
    EXPECT_EQ(again.getIntegerForKey("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.getIntegerForKey("min"), std::numeric_limits<int>::min());
    EXPECT_TRUE(again.getBoolForKey("bgmusic_play"));
    EXPECT_FALSE(again.getBoolForKey("awal", true));
    EXPECT_EQ(again.getDoubleForKey("rata2_Play2"), third);
    EXPECT_EQ(again.getDoubleForKey("tiny"), tiny);
    EXPECT_EQ(again.getStringForKey("direkam_oleh"), "Bu <Siti> & \"Nur'aini\" \xC3\xA9");
    EXPECT_EQ(again.getStringForKey("kosong", "x"), "") << "an empty text is a value, not an absent key";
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
    EXPECT_EQ(e.getStringForKey("s"), "5");
    EXPECT_EQ(e.getStringForKey("huge", "none"), "none");
    EXPECT_EQ(s.getStringForKey("n", "none"), "none");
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
    s.setStringForKey("direkam_oleh", "Bu Siti");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].str("key"), "bermain2");
    EXPECT_EQ(events[0].str("type"), "int");
    EXPECT_EQ(std::get<int64_t>(*events[0].field("value")), 5);
    EXPECT_EQ(events[1].str("type"), "bool");
    EXPECT_EQ(std::get<bool>(*events[1].field("value")), true);
    EXPECT_EQ(events[2].str("type"), "double");
    EXPECT_EQ(std::get<double>(*events[2].field("value")), 3.0);
    EXPECT_EQ(events[3].str("key"), "bermain2");
    EXPECT_EQ(events[4].str("type"), "string");
    EXPECT_EQ(events[4].str("value"), "Bu Siti");
    EXPECT_EQ(s.getIntegerForKey("bermain2"), 5);
}

TEST(StoredSettings, AWriteIsOnlyInMemoryUntilCommittedThenLandsInAMissingFolder) {
    ScratchDir dir;
    const std::string file = dir.file("data/user/settings.plist");
    Trace trace;
    StoredSettings s(file, trace);
    s.endFrame();
    EXPECT_FALSE(ScratchDir::exists(file));  // reading alone writes nothing
    s.setIntegerForKey("belajar1", 1);
    EXPECT_EQ(s.getIntegerForKey("belajar1"), 1);
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.endFrame();
    EXPECT_FALSE(s.hasUnsavedChanges());
    // Another reader sees it without the first one being destroyed.
    StoredSettings other(file, trace);
    EXPECT_EQ(other.getIntegerForKey("belajar1"), 1);
    // Listing both levels shows that the missing folders were made and that no temporary file
    // stayed behind in either one.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"data"});
    EXPECT_EQ(ScratchDir::listOf(dir.file("data/user")), std::vector<std::string>{"settings.plist"});
}

namespace {
// Leaves with `_exit`, which runs no destructors or exit handlers. The child's store therefore
// can't commit on its way out, and the child's copy of the test runner reports nothing. Status 0
// means the hook was reached; the 1 after `flush` means it was not.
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
        s.flush();
        ::_exit(1);  // not reached when the hook fires
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write did not reach the point before the rename";
    // The settings, the copy kept at the replacement, and the dead writer's temporary file.
    ASSERT_EQ(dir.list().size(), 3u) << "the dead writer left its temporary file";

    LogCapture log;
    StoredSettings after(file, trace);
    EXPECT_EQ(after.getIntegerForKey("bermain1"), 1);  // the leftover is not the settings
    EXPECT_TRUE(after.getBoolForKey("bgmusic_play"));
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"settings.plist", "settings.plist.last-good"}));  // cleared at start

    after.setIntegerForKey("bermain2", 2);
    after.flush();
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
    s.flush();
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("jml_Play2"), 5);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"settings.plist", "settings.plist.last-good"}));
}

// One way of spoiling a settings file. `make` is a plain function pointer, so only lambdas without
// captures fit. `name` also becomes part of the test name, so it must be unique and keep to
// letters, digits and underscores.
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

// Writes a good file, spoils it, then opens it again. The load has to fall back to an empty store,
// warn with the path, and move the bytes unchanged to a numbered name beside the original, so that
// later commits can't overwrite them.
TEST_P(StoredSettingsBadFile, LoadsDefaultsWarnsAndKeepsTheBadCopyAside) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    { StoredSettings(file, trace).setIntegerForKey("bermain1", 7); }
    const std::string bad = GetParam().make(contentsOf(file));
    dir.put("settings.plist", bad);

    LogCapture log;
    StoredSettings s(file, trace);
    // The good file held 7, so 0 shows that nothing was salvaged from the spoiled one, even where
    // part of the text was intact.
    EXPECT_EQ(s.getIntegerForKey("bermain1"), 0);
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_NE(log.warnings()[0].find(file), std::string::npos) << log.warnings()[0];
    const std::string aside = file + ".bad-1";
    ASSERT_TRUE(ScratchDir::exists(aside));
    EXPECT_EQ(contentsOf(aside), bad);

    // New writes go to a fresh file; the bad copy stays as it was.
    s.setIntegerForKey("bermain2", 1);
    s.flush();
    EXPECT_EQ(contentsOf(aside), bad);
    StoredSettings reread(file, trace);
    EXPECT_EQ(reread.getIntegerForKey("bermain2"), 1);
    // Still the default after a commit and a reload: the new file holds only what was written
    // after the bad one was set aside.
    EXPECT_EQ(reread.getIntegerForKey("bermain1"), 0);
}

// The truncated case multiplies before dividing, so 300 bytes are cut to 200. The garbage case
// passes its length of 7 because the last byte is a zero, at which a string built from the bare
// pointer would stop. The final lambda turns each case's name into the test's suffix.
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
                        // Well-formed markup whose only fault is a key given twice with different
                        // values. The whole file counts as bad; neither value is picked.
                        return std::string(
                            "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>");
                    }}),
    [](const testing::TestParamInfo<BadFileCase>& p) { return std::string(p.param.name); });

// Each open and close in its own scope moves the current bad file aside. The second must take the
// next free number, `.bad-2`, because reusing `.bad-1` would destroy the first copy.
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
    // A regular file stands where a folder is needed, so creating the path fails whatever the
    // user's rights are; a folder made read-only would not stop root.
    dir.put("blocker", "a file where the settings folder should be");
    const std::string file = dir.file("blocker/settings.plist");
    Trace trace;
    LogCapture log;
    StoredSettings s(file, trace);
    s.setIntegerForKey("bermain3", 3);
    EXPECT_EQ(s.getIntegerForKey("bermain3"), 3);
    s.endFrame();
    // Counted after the first failing commit, as the baseline that the idle frames below must not
    // raise.
    const size_t warned = log.warnings().size();
    ASSERT_GT(warned, 0u);
    // Frames without new writes do not retry (and warn) again and again.
    s.endFrame();
    s.endFrame();
    EXPECT_EQ(log.warnings().size(), warned);
    // A failed commit leaves the value pending. An explicit `flush` tries again at once even
    // though `endFrame` holds back until there is a new write.
    EXPECT_TRUE(s.hasUnsavedChanges());
    EXPECT_FALSE(s.flush());

    ::unlink(dir.file("blocker").c_str());
    EXPECT_TRUE(s.flush());
    // The first store is still alive, so the file read here comes from the successful `flush` and
    // not from a destructor.
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("bermain3"), 3);
}

namespace {
// Counts calls of the hook that runs just before a rename, so one step equals one file
// replacement. It lives outside the test because the hook is a free function, and the test resets
// it before use.
int g_commits = 0;
void countCommit(const std::string&) { ++g_commits; }
}  // namespace

// The end of a quiz game stores several values in one frame: one file
// replacement for all of them, on disk before the next frame begins.
TEST(StoredSettings, TheWritesOfOneFrameAreCommittedTogetherByItsEnd) {
    g_commits = 0;
    FileUtils::setBeforeRenameHookForTests(&countCommit);
    {
        // The harness has its own scope so that it is torn down while the counting hook is still
        // set; the hook is cleared only afterwards. `store` refers into the engine and is valid no
        // longer than `h`.
        test::Harness h;
        auto& store = h.engine().settings();
        const std::string file = h.settingsFile();
        store.setIntegerForKey("tertinggi_Play2", 7);
        store.setIntegerForKey("total_Play2", 7);
        store.setIntegerForKey("jml_Play2", 2);
        store.setDoubleForKey("rata2_Play2", 3.0);
        // Four setters have run and nothing has been written yet, so the single commit counted
        // after the frame carries all four values.
        EXPECT_EQ(g_commits, 0);
        h.frames(1);
        EXPECT_EQ(g_commits, 1);
        {
            // A separate trace keeps this second reader apart from the one the running engine
            // reports to.
            Trace other;
            StoredSettings disk(file, other);
            EXPECT_EQ(disk.getIntegerForKey("jml_Play2"), 2);
            EXPECT_EQ(disk.getDoubleForKey("rata2_Play2"), 3.0);
        }
        h.frames(30);
        EXPECT_EQ(g_commits, 1) << "frames without writes write nothing";

        // Going to the background commits at once, before any further frame.
        store.setBoolForKey("bgmusic_play", false);
        h.background();
        EXPECT_EQ(g_commits, 2);
        Trace other;
        EXPECT_FALSE(StoredSettings(file, other).getBoolForKey("bgmusic_play", true));
        // Written while in the background (no frames run): still committed by the loop's turn.
        store.setIntegerForKey("bermain4", 1);
        h.frames(1);
        EXPECT_EQ(g_commits, 3);
        h.foreground();
    }
    // The hook belongs to the process, not to this test, so leaving it set would carry it into
    // later tests.
    FileUtils::setBeforeRenameHookForTests(nullptr);
}

// Two instances on one data folder: every write of each succeeds and the
// file on disk is always one whole settings file, never a mix or a fragment.
TEST(StoredSettings, TwoWritersOnOneFolderNeverFailOrCorruptTheFile) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    { StoredSettings(file, trace).setIntegerForKey("start", 1); }
    constexpr int kWrites = 150;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            Trace t;
            StoredSettings s(file, t);
            bool ok = true;
            for (int i = 1; i <= kWrites; ++i) {
                s.setIntegerForKey("writer" + std::to_string(w), i);
                ok = s.flush() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    int reads = 0, bad = 0;
    for (;;) {
        int status = 0;
        const bool running = ::waitpid(children[0], &status, WNOHANG) == 0 || ::waitpid(children[1], &status, WNOHANG) == 0;
        const auto text = FileUtils::readFile(file);
        if (!text || !engine::parsePlist(*text)) ++bad;
        ++reads;
        if (!running) break;
    }
    for (pid_t c : children) {
        int status = 0;
        if (::waitpid(c, &status, 0) == c) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write of one instance failed";
        }
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads while both wrote";
    StoredSettings after(file, trace);
    EXPECT_EQ(after.getIntegerForKey("start"), 1);
    // Each instance's last commit holds its own final value.
    const int last0 = after.getIntegerForKey("writer0"), last1 = after.getIntegerForKey("writer1");
    EXPECT_TRUE(last0 == kWrites || last1 == kWrites) << last0 << " " << last1;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"settings.plist", "settings.plist.last-good"}));
}

// Whatever sits at a temporary name from an earlier run (a link to another
// file, a folder) is removed at start without touching what a link points
// to; a running instance's temporary file is left alone.
TEST(StoredSettings, LeftoversAtTemporaryNamesAreRemovedAndLinksNeverFollowed) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    const std::string victim = dir.put("victim.txt", "keep me");
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string prefix = FileUtils::temporaryPrefixFor(file);
    const std::string deadLink = prefix + std::to_string(gone) + "-1";
    const std::string liveOne = prefix + std::to_string(::getppid()) + "-1";
    ASSERT_EQ(::symlink(victim.c_str(), (file + ".tmp").c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), deadLink.c_str()), 0);
    ASSERT_EQ(::mkdir((prefix + std::to_string(gone) + "-2").c_str(), 0755), 0);
    dir.put("settings.plist.tmp-" + std::to_string(::getppid()) + "-1", "another instance is writing");

    Trace trace;
    LogCapture log;
    {
        StoredSettings s(file, trace);
        for (int i = 0; i < 20; ++i) {
            s.setIntegerForKey("bermain1", i);
            EXPECT_TRUE(s.flush());
        }
    }
    EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
    EXPECT_EQ(contentsOf(victim), "keep me");
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("bermain1"), 19);
    const std::vector<std::string> expected{"settings.plist", "settings.plist.last-good",
                                            liveOne.substr(dir.path().size() + 1), "victim.txt"};
    EXPECT_EQ(dir.list(), expected);
}

// Something at the settings' name that cannot be read (no permission, a
// FIFO, a link, a folder) may still hold a child's progress: it is left
// exactly as it is, the app runs on defaults in memory, says so once and
// tells the parent once that nothing is saved. Nothing waits on a FIFO.
TEST(StoredSettings, AnUnreadableFileIsLeftAloneWithDefaultsInMemory) {
    struct Case {
        const char* name;
        bool (*make)(const std::string& file, const std::string& good);
    };
    const Case cases[] = {
        {"no permission",
         [](const std::string& file, const std::string&) { return ::getuid() != 0 && ::chmod(file.c_str(), 0) == 0; }},
        {"a FIFO", [](const std::string& file, const std::string&) { return ::mkfifo(file.c_str(), 0644) == 0; }},
        {"a link", [](const std::string& file, const std::string& good) { return ::symlink(good.c_str(), file.c_str()) == 0; }},
        {"a folder", [](const std::string& file, const std::string&) { return ::mkdir(file.c_str(), 0755) == 0; }},
    };
    ::alarm(20);  // a read that blocks ends the test run instead of hanging it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string file = dir.file("settings.plist");
        const std::string good = dir.file("elsewhere.plist");
        Trace trace;
        { StoredSettings(good, trace).setIntegerForKey("bermain1", 7); }
        if (std::string(c.name) == "no permission") {
            { StoredSettings(file, trace).setIntegerForKey("bermain1", 7); }
            ::unlink((file + ".last-good").c_str());
        }
        if (!c.make(file, good)) {
            std::printf("skipped: %s (running as root)\n", c.name);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        const auto names = dir.list();

        LogCapture log;
        int told = 0;
        {
            StoredSettings s(file, trace);
            s.setOnSaveProblem([&] { ++told; });
            EXPECT_EQ(s.getIntegerForKey("bermain1"), 0);
            EXPECT_FALSE(s.canSave());
            s.setIntegerForKey("bermain1", 1);
            EXPECT_EQ(s.getIntegerForKey("bermain1"), 1);  // in memory all the same
            EXPECT_FALSE(s.flush());
            s.setIntegerForKey("bermain1", 2);
            s.endFrame();
        }
        EXPECT_EQ(told, 1);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find(file), std::string::npos) << log.warnings()[0];
        EXPECT_NE(log.warnings()[0].find("left alone"), std::string::npos) << log.warnings()[0];
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        EXPECT_EQ(dir.list(), names) << "nothing set aside, nothing written beside it";
        EXPECT_EQ(StoredSettings(good, trace).getIntegerForKey("bermain1"), 7) << "a link's target is untouched";
        ::chmod(file.c_str(), 0644);
    }
    ::alarm(0);
}

// Each commit keeps the file it replaces; a corrupt file is set aside and
// that last good copy comes back, on disk too.
TEST(StoredSettings, ACorruptFileIsSetAsideAndTheLastGoodCopyRestored) {
    ScratchDir dir;
    const std::string file = dir.file("settings.plist");
    Trace trace;
    {
        StoredSettings s(file, trace);
        s.setIntegerForKey("bermain1", 7);
        s.flush();
        s.setIntegerForKey("bermain2", 3);
        s.flush();
    }
    const std::string good = contentsOf(file);
    dir.put("settings.plist", good.substr(0, good.size() / 2));

    LogCapture log;
    {
        StoredSettings s(file, trace);
        EXPECT_EQ(s.getIntegerForKey("bermain1"), 7);
        EXPECT_EQ(s.getIntegerForKey("bermain2"), 0);  // the one commit after the copy was kept
        EXPECT_TRUE(s.canSave());
    }
    const auto w = log.warnings();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NE(w[0].find("corrupt"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find(".bad-1"), std::string::npos) << w[1];
    EXPECT_NE(w[2].find("restored"), std::string::npos) << w[2];
    EXPECT_EQ(contentsOf(file + ".bad-1"), good.substr(0, good.size() / 2));
    EXPECT_EQ(StoredSettings(file, trace).getIntegerForKey("bermain1"), 7) << "restored on disk, not only in memory";

    // A corrupt last good copy as well: defaults, and a line saying why.
    dir.put("settings.plist", "<plist><dict><key>");
    dir.put("settings.plist.last-good", "<plist><array/></plist>");
    LogCapture again;
    StoredSettings s(file, trace);
    EXPECT_EQ(s.getIntegerForKey("bermain1"), 0);
    EXPECT_NE(again.warnings().back().find("last good copy"), std::string::npos) << again.warnings().back();
}

// A folder that takes no writes: the values live on in memory, a warning
// for each failed commit, but the parent is told once.
TEST(StoredSettings, SavingThatFailsIsToldOnceUntilItWorksAgain) {
    ScratchDir dir;
    dir.put("blocker", "a file where the settings folder should be");
    const std::string file = dir.file("blocker/settings.plist");
    Trace trace;
    LogCapture log;
    StoredSettings s(file, trace);
    int told = 0;
    s.setOnSaveProblem([&] { ++told; });
    EXPECT_EQ(told, 0) << "nothing has failed yet";
    EXPECT_TRUE(s.canSave());
    for (int i = 0; i < 3; ++i) {
        s.setIntegerForKey("bermain1", i);
        s.endFrame();
    }
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(s.canSave());
    ::unlink(dir.file("blocker").c_str());
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(s.canSave());
}
