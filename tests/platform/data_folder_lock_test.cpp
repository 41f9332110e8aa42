/*
 * Checks that a folder's lock admits one holder, across processes and within one, that a wrong
 * kind of object at the lock file's name makes it unusable, and that the data folder's path is
 * picked in a fixed order. The first test forks a child as the rival holder and waits for its word
 * over a pipe before trying the lock itself. The path cases pass plain strings and set up no
 * folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "desktop/data_folder_lock.h"
#include "engine/scratch.h"

using engine::DataFolderLock;
using lmtest::ScratchDir;

namespace {

// A child process that takes the folder's lock, reports through a pipe and
// then waits to be killed.
pid_t holdInChild(const std::string& dir) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // The endless pause keeps this object in scope, so its destructor never runs and only the
        // child's death can free the lock.
        DataFolderLock lock(dir);
        const char c = lock.held() ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child has tried the lock. With the parent's write end closed, a child that
    // dies early gives end of file, so this fails instead of hanging.
    const bool ok = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    return ok ? child : -1;
}

}  // namespace

TEST(DataFolderLock, OneHolderAtATimeAndTheLockGoesWithItsProcess) {
    ScratchDir dir;
    const pid_t first = holdInChild(dir.path());
    ASSERT_GT(first, 0);
    {
        DataFolderLock second(dir.path());
        EXPECT_EQ(second.state(), DataFolderLock::State::Busy);
        EXPECT_EQ(second.holder(), first);
        EXPECT_FALSE(DataFolderLock::heldByThisProcess(dir.path()));
    }
    // Killed outright, it still lets go: the system releases the lock.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // waitpid has returned, so this attempt cannot race with the child's exit.
    DataFolderLock next(dir.path());
    EXPECT_TRUE(next.held());
    EXPECT_TRUE(DataFolderLock::heldByThisProcess(dir.path()));
    // Even within one process a second taker is refused.
    EXPECT_EQ(DataFolderLock(dir.path()).state(), DataFolderLock::State::Busy);
}

TEST(DataFolderLock, SomethingElseAtTheLockFilesNameIsNeverUsed) {
    ::alarm(20);
    ScratchDir dir;
    const std::string lockFile = dir.file(DataFolderLock::kFileName);
    const std::string victim = dir.put("victim.txt", "keep me");
    // 0 is a symlink, 1 a FIFO, 2 a directory; unlink clears the first two and rmdir the third.
    // The alarm ends the process should opening the FIFO block.
    for (int kind = 0; kind < 3; ++kind) {
        ::unlink(lockFile.c_str());
        ::rmdir(lockFile.c_str());
        const int made = kind == 0   ? ::symlink(victim.c_str(), lockFile.c_str())
                         : kind == 1 ? ::mkfifo(lockFile.c_str(), 0644)
                                     : ::mkdir(lockFile.c_str(), 0755);
        ASSERT_EQ(made, 0);
        DataFolderLock lock(dir.path());
        EXPECT_EQ(lock.state(), DataFolderLock::State::Unusable) << kind;
        EXPECT_NE(lock.error().find(lockFile), std::string::npos) << lock.error();
    }
    // The symlink pointed here, so unchanged text shows that nothing was written through it.
    EXPECT_EQ(engine::FileUtils::readFile(victim), "keep me");
    ::alarm(0);
}

TEST(DataFolderLock, TheDataFolderComesFromXdgThenHomeThenThePasswordDatabase) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* passwd;
        const char* expected;
    };
    // A path that is not absolute counts as absent: xdg "relative" falls through to home and gives
    // /home/a/.local/share/app. With no absolute candidate left the result is empty.
    const Case cases[] = {
        {"/x/data", "/home/a", "/home/p", "/x/data/app"},
        {"relative", "/home/a", "/home/p", "/home/a/.local/share/app"},
        {nullptr, "/home/a/", "/home/p", "/home/a/.local/share/app"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/app"},
        {nullptr, "", "/home/p", "/home/p/.local/share/app"},
        {nullptr, "not/absolute", "/home/p", "/home/p/.local/share/app"},
        {nullptr, nullptr, "/", "/.local/share/app"},
        {nullptr, nullptr, "", ""},
        {"", nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::dataFolderFrom(c.xdg, c.home, c.passwd, "app"), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)") << " " << c.passwd;
    }
}
