#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/append_log.h"
#include "engine/file_utils.h"
#include "engine/scratch.h"

using engine::AppendLog;
using engine::FileUtils;
using lmtest::LogCapture;
using lmtest::ScratchDir;

TEST(AppendLog, LinesAreAppendedAndThePastSizeBecomesOneOldCopy) {
    ScratchDir dir;
    const std::string file = dir.file("analytics.log");
    AppendLog log(file, 100);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(log.append("screen\tMain Menu " + std::to_string(i)));
    const auto now = FileUtils::readFile(file), old = FileUtils::readFile(AppendLog::oldCopyOf(file));
    ASSERT_TRUE(now && old);
    EXPECT_LE(now->size(), 100u);
    EXPECT_LE(old->size(), 100u);
    // The newest line is last in the file, and the two files hold what came just before.
    EXPECT_EQ(now->substr(now->size() - 19), "screen\tMain Menu 9\n");
    EXPECT_NE(old->find("Main Menu"), std::string::npos);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"analytics.log", "analytics.log.1"}));
    // Once more over: still one old copy.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(log.append("event\tPlay Zarirur"));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"analytics.log", "analytics.log.1"}));
}

// Lines go only into a regular file of our own: a link (whose target would
// get them), a FIFO (which would block the main thread) or a folder at the
// name is refused with one line, however many lines come.
TEST(AppendLog, ALinkAFifoOrAFolderAtTheNameIsRefusedWithOneLine) {
    ::alarm(20);
    ScratchDir dir;
    const std::string victim = dir.put("victim.txt", "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("link.log").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.log").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.log").c_str(), 0755), 0);
    for (const char* name : {"link.log", "fifo.log", "folder.log"}) {
        SCOPED_TRACE(name);
        LogCapture lines;
        AppendLog log(dir.file(name));
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(log.append("screen\tMain Menu"));
        ASSERT_EQ(lines.warnings().size(), 1u);
        EXPECT_NE(lines.warnings()[0].find(dir.file(name)), std::string::npos) << lines.warnings()[0];
    }
    EXPECT_EQ(FileUtils::readFile(victim), "keep me");
    ::alarm(0);
}
