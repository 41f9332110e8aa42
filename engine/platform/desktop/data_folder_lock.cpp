// The data folder's lock: flock on a regular file opened without following
// a link and without blocking; the holder writes its process id into it,
// so a second instance can say which one has the folder.
#include "desktop/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <pwd.h>

#include "engine/file_utils.h"

namespace engine {

namespace {

std::mutex g_mutex;
std::set<std::string>& heldDirs() {
    static std::set<std::string> dirs;
    return dirs;
}

std::string canonical(const std::string& dir) {
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) return dir;
    std::string out = real;
    std::free(real);
    return out;
}

pid_t readHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    return static_cast<pid_t>(std::atol(buf));
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& dataDir) : dir_(canonical(dataDir)) {
    path_ = (dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/") + kFileName;
    std::string why;
    fd_ = FileUtils::openRegularFile(path_, O_RDWR | O_CREAT, &why, 0644);
    // A read-only folder that already has the file can still be locked.
    if (fd_ < 0 && (errno == EROFS || errno == EACCES))
        fd_ = FileUtils::openRegularFile(path_, O_RDONLY, &why);
    if (fd_ < 0) {
        error_ = path_ + ": " + why;
        return;
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            state_ = State::Busy;
            holder_ = readHolder(fd_);
        } else {
            error_ = path_ + ": " + std::strerror(errno);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    // The id only helps the message of a second instance; a read-only file keeps the old one.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
        (void)written;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    heldDirs().insert(dir_);
}

DataFolderLock::~DataFolderLock() {
    if (fd_ < 0) return;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        heldDirs().erase(dir_);
    }
    ::close(fd_);  // the lock goes with the last descriptor of its open file
}

std::string passwordDatabaseHome() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string dataFolderFrom(const char* xdgDataHome, const char* home, const std::string& passwordHome,
                           const std::string& appName) {
    // Relative values are no folder of anyone's: the XDG rule ignores them.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/" + appName;
    std::string base = home && home[0] == '/' ? std::string(home) : passwordHome;
    if (base.empty() || base[0] != '/') return {};
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return (base == "/" ? std::string() : base) + "/.local/share/" + appName;
}

bool DataFolderLock::heldByThisProcess(const std::string& dataDir) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return heldDirs().count(canonical(dataDir)) != 0;
}

}  // namespace engine
