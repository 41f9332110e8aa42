// The SQLite learning store: what it keeps across opens, the migration from
// the first schema, bad files set aside, and answers surviving a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/scratch.h"
#include "shell/Learner.h"
#include "store/SqliteLearningStore.h"

using lmtest::LogCapture;
using lmtest::ScratchDir;

namespace {

// The scenes' tests open the real store in their harness's temporary folder.
const bool kOpenerInstalled = [] {
    // Runs while the program's statics are set up, before main starts a test, and holds for every
    // test in the same program.
    Learner::setStoreOpener([](const std::string& file) { return std::make_unique<SqliteLearningStore>(file); });
    return true;
}();

// right follows from the two names: item "5" with choice "7" is a wrong answer, "6" with "6" a
// right one. seconds and options are fixed at 1.5 and 3, and the first test reads those values
// back.
Answer answerOf(int64_t profile, const std::string& item, const std::string& choice, double time) {
    Answer a;
    a.profile = profile;
    a.time = time;
    a.activity = "Play1";
    a.item = item;
    a.choice = choice;
    a.right = item == choice;
    a.seconds = 1.5;
    a.options = 3;
    return a;
}

// A set-aside database may have its write-ahead file moved along with it. That one is left out, so
// each bad database counts once.
std::vector<std::string> asideNames(const ScratchDir& dir) {
    std::vector<std::string> out;
    for (const auto& n : dir.list())
        if (n.find(".bad-") != std::string::npos && n.find("-wal") == std::string::npos) out.push_back(n);
    return out;
}

// Works on the file through SQLite directly, past the store, to prepare states the store would not
// write itself. The connection is closed before returning, so the store opens the file with no
// other user.
void execRaw(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

}  // namespace

TEST(SqliteLearningStore, ProfilesAndAnswersOutliveTheStoreAndGoWithTheirProfile) {
    ASSERT_TRUE(kOpenerInstalled);
    ScratchDir dir;
    const std::string file = dir.file("belajar.sqlite");
    int64_t first = 0, second = 0;
    {
        // The inner scope ends the first store before the second opens, so what is read below has
        // come from the file.
        SqliteLearningStore s(file);
        EXPECT_EQ(s.path(), file);
        EXPECT_EQ(s.schemaVersion(), SqliteLearningStore::kSchemaVersion);
        first = s.addProfile("Anak 1", 0);
        second = s.addProfile("Anak 2", 3);
        ASSERT_NE(first, 0);
        ASSERT_NE(second, first);
        EXPECT_TRUE(s.record(answerOf(first, "5", "7", 100)));
        EXPECT_TRUE(s.record(answerOf(second, "5a", "5a", 101)));
        EXPECT_TRUE(s.record(answerOf(first, "6", "6", 102)));
        EXPECT_TRUE(s.updateProfile({second, "Fatimah", 4}));
        // An id that no profile has changes nothing and answers false; it does not create a
        // profile.
        EXPECT_FALSE(s.updateProfile({999, "Nobody", 0}));
        EXPECT_TRUE(s.setMeta("profile", std::to_string(second)));
        // The second value for the same key replaces the first, as the read after reopening shows.
        EXPECT_TRUE(s.setMeta("profile", std::to_string(first)));
    }
    SqliteLearningStore s(file);
    const auto profiles = s.profiles();
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1].name, "Fatimah");
    EXPECT_EQ(profiles[1].avatar, 4);
    EXPECT_EQ(s.meta("profile"), std::to_string(first));
    const auto mine = s.answers(first);
    // Three answers were recorded, but the one at time 101 belongs to the other profile. The two
    // left come back in the order 100, 102.
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].item, "5");
    EXPECT_EQ(mine[0].choice, "7");
    EXPECT_FALSE(mine[0].right);
    EXPECT_EQ(mine[0].options, 3);
    EXPECT_DOUBLE_EQ(mine[0].seconds, 1.5);
    EXPECT_EQ(mine[1].item, "6");

    EXPECT_TRUE(s.removeProfile(second));
    // The first removal took the row, so a second finds nothing and answers false. The checks
    // after it show that only that profile's answers went with it.
    EXPECT_FALSE(s.removeProfile(second));
    EXPECT_TRUE(s.answers(second).empty());
    EXPECT_EQ(s.answers(first).size(), 2u);
    EXPECT_EQ(s.profiles().size(), 1u);
}

TEST(SqliteLearningStore, ADatabaseOfTheFirstSchemaIsBroughtUpKeepingItsAnswers) {
    ScratchDir dir;
    const std::string file = dir.file("belajar.sqlite");
    // The old file is built by hand: the first schema, one profile, one answer without a number of
    // options, and version 1 to tell the store which steps are still to be done. The answer names
    // profile 1, the id of the only row in the new table.
    execRaw(file, std::string(SqliteLearningStore::firstSchemaForTesting()) +
                      "INSERT INTO profile(name, avatar) VALUES('Anak 1', 2);"
                      "INSERT INTO answer(profile, time, activity, item, choice, right, seconds)"
                      " VALUES(1, 50, 'Play2', '3i', '3u', 0, 2.0);"
                      "PRAGMA user_version=1;");
    // Captured before the store opens, since a complaint about the old file would come from the
    // constructor.
    LogCapture log;
    SqliteLearningStore s(file);
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_EQ(s.schemaVersion(), SqliteLearningStore::kSchemaVersion);
    ASSERT_EQ(s.profiles().size(), 1u);
    EXPECT_EQ(s.profiles()[0].avatar, 2);
    auto old = s.answers(1);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].choice, "3u");
    EXPECT_EQ(old[0].options, 0);  // not known then
    // Writing must work after the upgrade too, as a new answer also carries its number of options.
    EXPECT_TRUE(s.record(answerOf(1, "4", "4", 60)));
    EXPECT_EQ(s.answers(1).size(), 2u);
}

// Each bad file is kept under a dated name with one warning, and the store
// starts empty on a fresh file.
TEST(SqliteLearningStore, AnUnusableDatabaseIsSetAsideAndAFreshOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const std::string& f) {
             FILE* out = std::fopen(f.c_str(), "wb");
             std::fputs("these are not the pages of a database, only words", out);
             std::fclose(out);
         }},
        {"a database cut short", [](const std::string& f) {
             {
                 // 300 profiles with an answer each make the file much longer than the cut below.
                 // The inner scope closes the store first, so the pages are in the file when it is
                 // shortened.
                 SqliteLearningStore s(f);
                 for (int i = 0; i < 300; ++i) s.record(answerOf(s.addProfile("x", 0), "5", "5", i));
             }
             // Leaves 4196 bytes: the start of the file still looks like a database, but the pages
             // it refers to are gone. This is a different failure from the plain text above, which
             // fails at the header.
             ASSERT_EQ(::truncate(f.c_str(), 4096 + 100), 0);
         }},
        {"a newer schema", [](const std::string& f) {
             { SqliteLearningStore s(f); }
             // A version above the store's own means a layout it does not know, so the file is put
             // away and not written to.
             execRaw(f, "PRAGMA user_version=99;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string file = dir.file("belajar.sqlite");
        // Spoiling comes before the capture, so a line logged while the bad file is being made is
        // not counted as the store's warning.
        c.spoil(file);
        LogCapture log;
        SqliteLearningStore s(file);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find("kept as"), std::string::npos) << log.warnings()[0];
        EXPECT_EQ(s.path(), file);
        ASSERT_EQ(asideNames(dir).size(), 1u);
        EXPECT_EQ(dir.file(asideNames(dir)[0]), s.setAside());
        EXPECT_TRUE(s.profiles().empty());
        const int64_t id = s.addProfile("Anak 1", 0);
        EXPECT_TRUE(s.record(answerOf(id, "1", "1", 1)));
        // A second store on the same file, while the first is still open, sees the answer. It is
        // therefore committed to disk and not only held by s.
        EXPECT_EQ(SqliteLearningStore(file).answers(id).size(), 1u);
    }
}

TEST(SqliteLearningStore, AFolderThatCannotHoldTheFileLeavesTheAnswersInMemory) {
    ScratchDir dir;
    // Neither parent folder exists, so the file cannot be created there. An empty path() is how
    // the store tells that it keeps its data in memory.
    const std::string file = dir.file("missing/folder/belajar.sqlite");
    LogCapture log;
    SqliteLearningStore s(file);
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(s.path(), "");
    const int64_t id = s.addProfile("Anak 1", 0);
    EXPECT_TRUE(s.record(answerOf(id, "2", "2", 1)));
    EXPECT_EQ(s.answers(id).size(), 1u);
}

// A child process records answers and reports each one the store has
// returned from; it is killed at once, mid-stream. Every reported answer is
// in the database, which opens without complaint: in WAL mode and with the
// rollback journal of the browser's build.
TEST(SqliteLearningStore, EveryAnswerRecordedBeforeAKillIsThereAfterIt) {
    using Journal = SqliteStoreOptions::Journal;
    for (const Journal journal : {Journal::Wal, Journal::Delete}) {
        SCOPED_TRACE(journal == Journal::Wal ? "wal" : "delete");
        SqliteStoreOptions options;
        options.journal = journal;
        ScratchDir dir;
        const std::string file = dir.file("belajar.sqlite");
        int64_t id = 0;
        {
            // The store that makes the profile is closed before the fork. An SQLite connection
            // must not be carried into a child process, so the child opens its own.
            SqliteLearningStore s(file, options);
            EXPECT_EQ(s.journalMode(), journal == Journal::Wal ? "wal" : "delete");
            id = s.addProfile("Anak 1", 0);
        }
        // The child reports through this pipe. The parent closes its own writing end after the
        // fork; if it did not, the last read would never see the end of the stream and would hang.
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            SqliteLearningStore s(file, options);
            // Runs until it is killed. The items cycle through 1 to 28: i = 1 gives "2", i = 27
            // gives "28" and i = 28 gives "1".
            for (int i = 1;; ++i) {
                // _exit leaves without running the test program's clean-up in the child, which
                // would otherwise repeat the parent's.
                if (!s.record(answerOf(id, std::to_string(i % 28 + 1), "1", i))) ::_exit(1);
                // A number is sent only after record() has returned for it, so each number read is
                // a promise that the answer is kept. A write this small goes into the pipe whole,
                // never split.
                if (::write(pipeFd[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(pipeFd[1]);
        // last is the highest number reported. Counting starts at 1 without gaps, so it is also
        // how many answers were reported. After the kill the pipe is read dry, since reports may
        // still be waiting in it.
        int last = 0, n = 0;
        while (last < 200 && ::read(pipeFd[0], &n, sizeof n) == sizeof n) last = n;
        ::kill(child, SIGKILL);
        while (::read(pipeFd[0], &n, sizeof n) == sizeof n) last = n;  // reported before it died
        ::close(pipeFd[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that met an error ends with _exit(1) and not by the signal, so a failed write
        // cannot pass for a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        LogCapture log;
        SqliteLearningStore after(file, options);
        EXPECT_TRUE(log.warnings().empty());
        EXPECT_TRUE(after.setAside().empty());
        const auto kept = after.answers(id);
        // At least, not exactly: the kill may fall between a commit and its report, which leaves
        // one answer more than the parent heard of.
        EXPECT_GE(static_cast<int>(kept.size()), last);
        EXPECT_GE(last, 200);
    }
}

// The browser copies the data folder whole after a frame that changed it:
// each change is reported once, after its commit, when the folder holds the
// database alone (no journal a copy could catch half-way); reads and
// refused changes report nothing.
TEST(SqliteLearningStore, EachCommittedChangeIsReportedWithTheDatabaseAloneInItsFolder) {
    ScratchDir dir;
    const std::string file = dir.file("belajar.sqlite");
    int reports = 0;
    std::vector<std::vector<std::string>> folders;
    SqliteStoreOptions options;
    options.journal = SqliteStoreOptions::Journal::Delete;
    // The callback holds references to reports, folders and dir, so they are declared before the
    // stores that call it. The folder is listed inside the call, because a journal still there at
    // that moment might be gone a little later.
    options.committed = [&] {
        ++reports;
        folders.push_back(dir.list());
    };
    {
        SqliteLearningStore s(file, options);
        EXPECT_EQ(reports, 1) << "the fresh file";
        const int64_t id = s.addProfile("Anak 1", 0);
        EXPECT_EQ(reports, 2);
        EXPECT_TRUE(s.record(answerOf(id, "5", "5", 10)));
        EXPECT_TRUE(s.setMeta("profile", std::to_string(id)));
        EXPECT_TRUE(s.updateProfile({id, "Aisyah", 2}));
        // Two reports so far, and one each for the answer, the setting and the changed profile.
        EXPECT_EQ(reports, 5);
        EXPECT_FALSE(s.updateProfile({id + 7, "Nobody", 0}));
        EXPECT_FALSE(s.removeProfile(id + 7));
        s.profiles();
        s.answers(id);
        s.meta("profile");
        EXPECT_EQ(reports, 5) << "reads and refused changes";
        EXPECT_TRUE(s.removeProfile(id));
        EXPECT_EQ(reports, 6);
    }
    for (const auto& names : folders) EXPECT_EQ(names, std::vector<std::string>{"belajar.sqlite"});
    SqliteLearningStore again(file, options);
    EXPECT_EQ(reports, 6) << "opening a file of the current schema changes nothing";

    int inMemory = 0;
    SqliteStoreOptions memory;
    memory.committed = [&] { ++inMemory; };
    SqliteLearningStore m("", memory);
    // Two changes, a profile and an answer, that would have given two reports on a file.
    m.record(answerOf(m.addProfile("Anak 1", 0), "1", "1", 1));
    EXPECT_EQ(inMemory, 0) << "nothing of a store in memory reaches the folder";
}

// A link, a FIFO or a folder where the database (or its journal) should be:
// one line, nothing waits on the FIFO, the thing is left as it is and what
// a link points to is never written; the answers stay in memory.
TEST(SqliteLearningStore, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    ::alarm(20);  // SQLite reading a FIFO would wait for ever: end the run instead
    // The journal names are tried as well as the database's own, because SQLite opens those files
    // by itself. Three names and three kinds make nine rounds, each in a new folder.
    for (const char* at : {"belajar.sqlite", "belajar.sqlite-wal", "belajar.sqlite-journal"}) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(at) + " as kind " + std::to_string(kind));
            ScratchDir dir;
            const std::string file = dir.file("belajar.sqlite");
            // The link's target is a real database with one profile, so a store that followed the
            // link would find something it could open and write to.
            const std::string other = dir.file("elsewhere.sqlite");
            { SqliteLearningStore(other).addProfile("Anak lain", 0); }
            const std::string target = dir.file(at);
            const int made = kind == 0   ? ::symlink(other.c_str(), target.c_str())
                             : kind == 1 ? ::mkfifo(target.c_str(), 0644)
                                         : ::mkdir(target.c_str(), 0755);
            ASSERT_EQ(made, 0);
            // Listed after the obstacle is in place and before the store opens, so any file moved
            // or added by the store shows up as a difference.
            const auto names = dir.list();
            LogCapture log;
            SqliteLearningStore s(file);
            ASSERT_EQ(log.warnings().size(), 1u);
            EXPECT_NE(log.warnings()[0].find("not a regular file"), std::string::npos) << log.warnings()[0];
            EXPECT_EQ(s.path(), "");
            const int64_t id = s.addProfile("Anak 1", 0);
            EXPECT_TRUE(s.record(answerOf(id, "3", "3", 1)));
            EXPECT_EQ(dir.list(), names) << "nothing set aside, nothing made beside it";
            EXPECT_EQ(SqliteLearningStore(other).profiles().size(), 1u) << "a link's target is untouched";
        }
    }
    ::alarm(0);
}
