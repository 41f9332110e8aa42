// One writer per data folder: an exclusive advisory lock (flock) on the
// folder's "instance.lock", held for as long as the object lives and
// released by the system when the process ends however it ends. Every file
// of the folder that is written (the stored settings, the analytics log, a
// database) is opened only while this process holds it: take it before
// opening them, keep it until they are closed.
//
// Limitations: advisory, so only programs that ask for it are kept out;
// over NFS as good as the server's flock. Dependencies: POSIX only.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

class DataFolderLock {
public:
    enum class State {
        Held,      // ours until destroyed
        Busy,      // another process holds it: that one writes here, not we
        Unusable,  // no lock file can be made or opened (read-only folder, something else at the name)
    };

    // Tries once, never waits. The folder must exist.
    explicit DataFolderLock(const std::string& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // The holder's process id as it wrote it, when Busy (0 if unknown).
    pid_t holder() const { return holder_; }
    // Why the lock is Unusable, one phrase.
    const std::string& error() const { return error_; }
    const std::string& lockFile() const { return path_; }

    // Whether this process holds the lock of `dataDir` now (a store opening
    // a file there can check it was started under the lock).
    static bool heldByThisProcess(const std::string& dataDir);
    static constexpr const char* kFileName = "instance.lock";

private:
    std::string dir_;
    std::string path_;
    int fd_ = -1;
    State state_ = State::Unusable;
    pid_t holder_ = 0;
    std::string error_;
};

// The user's home folder as the password database has it; "" when none.
std::string passwordDatabaseHome();
// Where a user's data folder for `appName` is: $XDG_DATA_HOME/<app>, else
// <home>/.local/share/<app> with HOME or, unset, the password database's
// home; "" when neither names an absolute folder (the caller refuses).
std::string dataFolderFrom(const char* xdgDataHome, const char* home, const std::string& passwordHome,
                           const std::string& appName);

}  // namespace engine
