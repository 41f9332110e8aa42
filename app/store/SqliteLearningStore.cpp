/*
 * Keeps child profiles, their answers and named values in an SQLite database. The constructor
 * settles which database is used: the given file once open() has checked and migrated it, a fresh
 * file after a bad one is renamed, or memory as the last resort. The methods after that each
 * prepare their own Statement, and successful writes go through changed(), which tells the owner
 * of the store. An empty path_ marks a database in memory, for which nothing is reported.
 */
#include "store/SqliteLearningStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

// Step N brings a database of version N to N+1; a fresh file runs them all.
const char* const kMigrations[] = {
    // 1: the profiles, every answer, the store's own values.
    "CREATE TABLE profile(id INTEGER PRIMARY KEY, name TEXT NOT NULL, avatar INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE answer(id INTEGER PRIMARY KEY, profile INTEGER NOT NULL, time REAL NOT NULL,"
    " activity TEXT NOT NULL, item TEXT NOT NULL, choice TEXT NOT NULL, right INTEGER NOT NULL,"
    " seconds REAL NOT NULL);"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);",
    // 2: how many choices each question offered (a right answer among many
    // says more than one among two), and the look-up by child.
    "ALTER TABLE answer ADD COLUMN options INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX answer_by_profile ON answer(profile, time);",
};
// A new schema needs both a step at the end of the list and a higher kSchemaVersion. Editing an
// earlier step does not reach databases that have already run it.
static_assert(sizeof kMigrations / sizeof *kMigrations == SqliteLearningStore::kSchemaVersion);

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves the pointer null; bind() then does nothing and step() gives an
        // error, so callers can chain calls and look only at the final result.
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    // SQLite accepts a null statement here and does nothing.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& bind(int i, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        if (stmt_) sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be gone before
        // step().
        if (stmt_) sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // For statements without result rows; a returned row counts as failure.
    bool run() { return step() == SQLITE_DONE; }
    // The column readers are valid only after step() has returned SQLITE_ROW, and count from 0
    // while bind() counts from 1.
    int64_t integer(int c) const { return sqlite3_column_int64(stmt_, c); }
    double real(int c) const { return sqlite3_column_double(stmt_, c); }
    std::string text(int c) const {
        // The text is fetched before its length, because the fetch may convert the value and
        // change the byte count. NULL becomes an empty string.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Sixteen characters without colons, usable in a file name, in steps of one second.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

// Holds only the tables of version 1; the version number itself is written by migrate(), not by
// this text.
const char* SqliteLearningStore::firstSchemaForTesting() { return kMigrations[0]; }

SqliteLearningStore::SqliteLearningStore(std::string path, SqliteStoreOptions options) : options_(std::move(options)) {
    if (path.empty() || path == ":memory:") {
        std::string why;
        open(":memory:", why);
        return;
    }
    std::string why;
    // SQLite would follow a link and wait on a FIFO: what is no regular file
    // (the database or its journal) is refused and left as it is.
    for (const std::string& name : {path, path + "-wal", path + "-shm", path + "-journal"}) {
        const char* kind = engine::FileUtils::kindAt(name);
        // A missing name passes, since open() creates the database and SQLite its companions.
        if (*kind && std::strcmp(kind, "missing") != 0) {
            engine::logWarning("learning store %s refused: %s is %s, not a regular file; answers are kept in memory only",
                               path.c_str(), name.c_str(), kind);
            open(":memory:", why);
            return;
        }
    }
    if (open(path, why)) return;
    // A failed open() can leave a handle and path_ behind; both are dropped before the file is
    // renamed.
    close();
    // Kept for whoever looks into it; the -wal or -journal file belongs with it.
    setAside_ = path + ".bad-" + utcStamp();
    const bool moved = std::rename(path.c_str(), setAside_.c_str()) == 0;
    // The companions follow only if the database itself moved. They keep its new name plus their
    // suffix, which is how SQLite finds them; the -shm file is only an index that SQLite rebuilds.
    if (moved) {
        std::rename((path + "-wal").c_str(), (setAside_ + "-wal").c_str());
        std::rename((path + "-journal").c_str(), (setAside_ + "-journal").c_str());
        std::remove((path + "-shm").c_str());
        engine::logWarning("learning store %s %s; kept as %s, starting a fresh one", path.c_str(), why.c_str(),
                           setAside_.c_str());
        std::string again;
        if (open(path, again)) return;
        close();
        // The final log line then gives the reason the fresh file failed, not the old one's.
        why = again;
    } else {
        // Nothing was moved, so no name is kept. If only the fresh file failed, the name stays,
        // because the old file really lies there.
        setAside_.clear();
    }
    engine::logWarning("learning store %s cannot be used (%s); answers are kept in memory only", path.c_str(),
                       why.c_str());
    std::string ignored;
    open(":memory:", ignored);
}

SqliteLearningStore::~SqliteLearningStore() { close(); }

void SqliteLearningStore::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    // changed() goes by path_, so it must not outlive the connection.
    path_.clear();
}

// Runs several statements in one text and stops at the first that fails, which can leave a
// transaction open for the caller to roll back.
bool SqliteLearningStore::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteLearningStore::open(const std::string& path, std::string& why) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        why = std::string("cannot be opened (") + sqlite3_errstr(rc) + ")";
        return false;
    }
    // Set before migrate(), whose report through changed() needs it.
    path_ = path == ":memory:" ? std::string() : path;
    // Waits up to two seconds for another connection's lock before giving up.
    sqlite3_busy_timeout(db_, 2000);
    // A committed answer survives the app being killed; NORMAL is enough for
    // that in WAL mode (only a power cut may take the last commits).
    {
        const bool wal = options_.journal == SqliteStoreOptions::Journal::Wal;
        // SQLite does not read the file on opening, so a file that is no database shows itself at
        // this first statement. Only a row is required, not the requested mode: a database in
        // memory answers with a mode of its own.
        Statement mode(db_, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
        if (!mode || mode.step() != SQLITE_ROW) {
            why = std::string("cannot be read (") + sqlite3_errmsg(db_) + ")";
            return false;
        }
    }
    exec("PRAGMA synchronous=NORMAL");
    {
        Statement check(db_, "PRAGMA quick_check");
        // A sound database gives the single row "ok", while a damaged one lists its problems, so
        // the first row decides.
        if (!check || check.step() != SQLITE_ROW || check.text(0) != "ok") {
            why = "fails its check";
            return false;
        }
    }
    return migrate(why);
}

// Tells the mode in force, which can differ from the one asked for in the options.
std::string SqliteLearningStore::journalMode() {
    Statement q(db_, "PRAGMA journal_mode");
    return q && q.step() == SQLITE_ROW ? q.text(0) : std::string();
}

// Hands `ok` through so that it can wrap a return value. The callback runs before the caller gets
// its result, and only for a successful write to a file.
bool SqliteLearningStore::changed(bool ok) {
    if (ok && options_.committed && !path_.empty()) options_.committed();
    return ok;
}

// A new database answers 0, and -1 means the version could not be read.
int SqliteLearningStore::schemaVersion() {
    Statement v(db_, "PRAGMA user_version");
    return v && v.step() == SQLITE_ROW ? static_cast<int>(v.integer(0)) : -1;
}

bool SqliteLearningStore::migrate(std::string& why) {
    const int version = schemaVersion();
    if (version < 0 || version > kSchemaVersion) {
        why = version < 0 ? "cannot be read" : "comes from a newer version of the app";
        return false;
    }
    // A database of version 1 runs only kMigrations[1] and becomes version 2; a new one starts at
    // 0 and runs both steps.
    for (int v = version; v < kSchemaVersion; ++v) {
        // The version is written in the step's own transaction, so an interruption leaves neither
        // or both, and the next start resumes at the right step.
        const std::string step = std::string("BEGIN;") + kMigrations[v] + "PRAGMA user_version=" +
                                 std::to_string(v + 1) + ";COMMIT;";
        if (!exec(step.c_str())) {
            // The message is taken before ROLLBACK, which would replace it.
            why = "cannot be brought to schema " + std::to_string(v + 1) + " (" + sqlite3_errmsg(db_) + ")";
            exec("ROLLBACK");
            return false;
        }
    }
    // A fresh file (also the one after a bad file set aside) or a migrated one.
    if (version < kSchemaVersion) changed(true);
    return true;
}

// A failed query ends the loop at once, so an error looks the same as having no profiles.
std::vector<Profile> SqliteLearningStore::profiles() {
    std::vector<Profile> out;
    Statement q(db_, "SELECT id, name, avatar FROM profile ORDER BY id");
    while (q.step() == SQLITE_ROW) out.push_back({q.integer(0), q.text(1), static_cast<int>(q.integer(2))});
    return out;
}

int64_t SqliteLearningStore::addProfile(const std::string& name, int avatar) {
    Statement q(db_, "INSERT INTO profile(name, avatar) VALUES(?, ?)");
    // The cast chooses the int64_t overload; a plain int would be ambiguous between that and
    // double. 0 can stand for failure because SQLite numbers the rows from 1.
    if (!changed(q.bind(1, name).bind(2, static_cast<int64_t>(avatar)).run())) return 0;
    return sqlite3_last_insert_rowid(db_);
}

bool SqliteLearningStore::updateProfile(const Profile& profile) {
    Statement q(db_, "UPDATE profile SET name = ?, avatar = ? WHERE id = ?");
    // An UPDATE that matches no row still succeeds, so the row count is what turns an unknown id
    // into false. Saving unchanged values counts as one row and returns true.
    return changed(q.bind(1, profile.name).bind(2, static_cast<int64_t>(profile.avatar)).bind(3, profile.id).run() &&
                   sqlite3_changes(db_) == 1);
}

// The tables have no foreign key, so the answers are deleted here by hand, in one transaction with
// the profile.
bool SqliteLearningStore::removeProfile(int64_t id) {
    if (!exec("BEGIN")) return false;
    Statement answers(db_, "DELETE FROM answer WHERE profile = ?");
    Statement profile(db_, "DELETE FROM profile WHERE id = ?");
    // sqlite3_changes() speaks of the latest delete, the profile's, so that one must run last. An
    // unknown id gives 0 and rolls everything back.
    const bool ok = answers.bind(1, id).run() && profile.bind(1, id).run() && sqlite3_changes(db_) == 1;
    // Reported only after the commit has succeeded.
    if (ok && exec("COMMIT")) return changed(true);
    exec("ROLLBACK");
    return false;
}

bool SqliteLearningStore::record(const Answer& a) {
    Statement q(db_,
                "INSERT INTO answer(profile, time, activity, item, choice, right, seconds, options)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    // The numbers follow the column list above; a new column needs its name, its placeholder and
    // its bind.
    return changed(q.bind(1, a.profile)
                       .bind(2, a.time)
                       .bind(3, a.activity)
                       .bind(4, a.item)
                       .bind(5, a.choice)
                       .bind(6, static_cast<int64_t>(a.right ? 1 : 0))
                       .bind(7, a.seconds)
                       .bind(8, static_cast<int64_t>(a.options))
                       .run());
}

// Sorted by time, with the id settling equal times; a failed query gives an empty list.
std::vector<Answer> SqliteLearningStore::answers(int64_t profile) {
    std::vector<Answer> out;
    Statement q(db_,
                "SELECT time, activity, item, choice, right, seconds, options FROM answer"
                " WHERE profile = ? ORDER BY time, id");
    q.bind(1, profile);
    while (q.step() == SQLITE_ROW) {
        Answer a;
        a.profile = profile;
        a.time = q.real(0);
        a.activity = q.text(1);
        a.item = q.text(2);
        a.choice = q.text(3);
        a.right = q.integer(4) != 0;
        a.seconds = q.real(5);
        // 0 for answers stored before the second migration, whose number of choices is unknown.
        a.options = static_cast<int>(q.integer(6));
        out.push_back(std::move(a));
    }
    return out;
}

std::string SqliteLearningStore::meta(const std::string& key) {
    Statement q(db_, "SELECT value FROM meta WHERE key = ?");
    q.bind(1, key);
    // A key that is absent and one stored with an empty value look the same to the caller.
    return q.step() == SQLITE_ROW ? q.text(0) : std::string();
}

bool SqliteLearningStore::setMeta(const std::string& key, const std::string& value) {
    // Inserts the key or, if it exists, overwrites its value in the same statement. Writing an
    // equal value still counts as a change and is reported.
    Statement q(db_, "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    return changed(q.bind(1, key).bind(2, value).run());
}
