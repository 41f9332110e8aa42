// The learning store on SQLite: one file in the data folder beside the
// settings, in WAL mode (or a rollback journal, see Journal), each answer its
// own commit, so a kill at any moment leaves every answer whose call returned. The schema carries its version
// (user_version) and is brought up from any earlier one at open. A file that
// cannot be opened or read, fails its check, or comes from a newer schema is
// renamed "<file>.bad-<UTC time>" with one log line and a fresh one is made;
// if even that fails, the store keeps to memory and says so.
// Dependencies: SQLite 3, the engine's log.
#pragma once

#include <functional>
#include <string>

#include "shell/LearningStore.h"

struct sqlite3;

struct SqliteStoreOptions {
    // WAL keeps its index in memory shared between connections, which the
    // browser's file system cannot give; there the journal is deleted after
    // each commit, so the folder between commits holds the database alone.
    enum class Journal { Wal, Delete };
    Journal journal = Journal::Wal;
    // Called after every change has been committed to the file (the browser
    // copies its data folder to IndexedDB after the frame).
    std::function<void()> committed;
};

class SqliteLearningStore : public LearningStore {
public:
    static constexpr int kSchemaVersion = 2;
    // "" or ":memory:" keeps everything in memory.
    explicit SqliteLearningStore(std::string path, SqliteStoreOptions options = {});
    ~SqliteLearningStore() override;
    SqliteLearningStore(const SqliteLearningStore&) = delete;
    SqliteLearningStore& operator=(const SqliteLearningStore&) = delete;

    const char* kind() const override { return "sqlite"; }
    std::vector<Profile> profiles() override;
    int64_t addProfile(const std::string& name, int avatar) override;
    bool updateProfile(const Profile& profile) override;
    bool removeProfile(int64_t id) override;
    bool record(const Answer& answer) override;
    std::vector<Answer> answers(int64_t profile) override;
    std::string meta(const std::string& key) override;
    bool setMeta(const std::string& key, const std::string& value) override;

    // The file in use ("" when in memory) and the name a bad one was given at open.
    const std::string& path() const { return path_; }
    // The journal mode in force, as SQLite names it ("wal", "delete", "memory").
    std::string journalMode();
    const std::string& setAside() const { return setAside_; }
    int schemaVersion();
    // The schema of the first version, for tests of the migration.
    static const char* firstSchemaForTesting();

private:
    bool open(const std::string& path, std::string& why);
    bool migrate(std::string& why);
    bool exec(const char* sql);
    void close();
    // Reports a committed change (true) to the options' listener.
    bool changed(bool ok);

    SqliteStoreOptions options_;
    std::string path_;
    std::string setAside_;
    sqlite3* db_ = nullptr;
};
