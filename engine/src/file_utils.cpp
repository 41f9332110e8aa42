#include "engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "engine/log.h"

namespace engine {

namespace {

FileUtils::BeforeRenameHook g_beforeRename = nullptr;

const char* kindAt(const std::string& path) { return FileUtils::kindAt(path); }

bool isRegularFile(const std::string& path) { return *kindAt(path) == '\0'; }

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable: without it a power cut can bring back the
// old directory entry even though the new file's data reached the disk.
bool syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_ = std::move(paths);
    ++searchPathsVersion_;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
    ++searchPathsVersion_;
}

std::string FileUtils::findFile(const std::string& path) const {
    if (path.empty()) return {};
    if (path.front() == '/') return isRegularFile(path) ? path : std::string{};
    if (searchPaths_.empty()) return isRegularFile(path) ? path : std::string{};
    for (const auto& dir : searchPaths_) {
        std::string full = joinPath(dir, path);
        if (isRegularFile(full)) return full;
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& path) {
    std::string full = findFile(path);
    if (full.empty()) warnMissing(path);
    return full;
}

std::optional<std::string> FileUtils::getContents(const std::string& path) {
    const std::string full = fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    std::string why;
    auto data = readFile(full, &why);
    if (!data && warned_.insert(path).second) logWarning("cannot read file %s: %s", full.c_str(), why.c_str());
    return data;
}

void FileUtils::warnMissing(const std::string& path) {
    // Once per path: scenes ask for the same missing picture every frame.
    if (!warned_.insert(path).second) return;
    // Something that is no regular file (a link, a FIFO, a folder) is named as such.
    std::vector<std::string> places;
    if (path.empty() || path.front() == '/' || searchPaths_.empty()) {
        places.push_back(path);
    } else {
        for (const auto& dir : searchPaths_) places.push_back(joinPath(dir, path));
    }
    for (const auto& full : places) {
        const char* kind = kindAt(full);
        if (std::strcmp(kind, "missing") != 0) {
            logWarning("file refused: %s is %s, not a regular file", full.c_str(), kind);
            return;
        }
    }
    logWarning("file not found: %s", path.c_str());
}

const char* FileUtils::kindAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    return kindOf(st.st_mode);
}

const char* FileUtils::kindOf(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

int FileUtils::openRegularFile(const std::string& fullPath, int flags, std::string* why, unsigned mode) {
    // Never through a link, never waiting on a FIFO's writer or a device:
    // whatever is not a plain file of our own kind is refused before a read.
    const int fd = ::open(fullPath.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int err = errno;
        if (why) {
            // ELOOP for a link, ENXIO for a FIFO without a writer, EISDIR...: say what it is.
            const char* kind = kindAt(fullPath);
            *why = *kind && std::strcmp(kind, "missing") != 0 ? std::string(kind) + ", not a regular file"
                                                                : std::string(std::strerror(err));
        }
        errno = err;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = std::string(kindOf(st.st_mode)) + ", not a regular file";
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // A regular file never blocks; later reads need not see EAGAIN either way.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

std::FILE* FileUtils::openRegularStream(const std::string& fullPath, std::string* why) {
    const int fd = openRegularFile(fullPath, O_RDONLY, why);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool FileUtils::staysInsideResources(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> FileUtils::readFile(const std::string& fullPath, std::string* why) {
    const int fd = openRegularFile(fullPath, O_RDONLY, why);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    // Straight into the string, in as few reads as the size allows; a file
    // that grows meanwhile is read to its end all the same. One byte spare:
    // the read that finds the end then needs no growth, which would copy
    // the whole file once more.
    std::string out(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == out.size()) out.resize(out.size() + 16384);
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

std::string FileUtils::temporaryPrefixFor(const std::string& fullPath) {
    return fullPath + ".tmp-";
}

namespace {

std::string baseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<pid>-<anything>": the writer's process id, or -1 when the name holds none.
long writerOf(const std::string& suffix) {
    long pid = 0;
    size_t i = 0;
    for (; i < suffix.size() && suffix[i] >= '0' && suffix[i] <= '9' && pid < 100000000; ++i)
        pid = pid * 10 + (suffix[i] - '0');
    if (i == 0 || i >= suffix.size() || suffix[i] != '-' || pid <= 0) return -1;
    return pid;
}

// Exclusive, and never through a link: whatever sits at the name, we do not write into it.
int createNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

std::string uniqueSuffix() {
    static std::atomic<unsigned> sequence{0};
    static const unsigned salt = std::random_device{}();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%ld-%08x%04x", static_cast<long>(::getpid()), salt,
                  sequence.fetch_add(1) & 0xffffu);
    return buf;
}

}  // namespace

int FileUtils::removeTemporaryLeftovers(const std::string& fullPath) {
    const std::string dir = directoryOf(fullPath);
    const std::string base = baseNameOf(fullPath);
    const std::string legacy = base + ".tmp";
    const std::string prefix = base + ".tmp-";
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    std::vector<std::string> doomed;
    while (auto* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == legacy) {
            doomed.push_back(name);
        } else if (name.compare(0, prefix.size(), prefix) == 0) {
            // A writer still running (another instance on this folder) keeps its file.
            const long pid = writerOf(name.substr(prefix.size()));
            if (pid < 0 || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
                doomed.push_back(name);
        }
    }
    ::closedir(d);
    int removed = 0;
    for (const auto& name : doomed) {
        const std::string full = joinPath(dir, name);
        // unlink removes a link itself, never its target; an empty folder goes too.
        if (::unlink(full.c_str()) == 0 || ::rmdir(full.c_str()) == 0)
            ++removed;
        else
            logWarning("cannot remove the leftover %s: %s", full.c_str(), std::strerror(errno));
    }
    return removed;
}

std::string FileUtils::directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool FileUtils::createDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = directoryOf(dir);
    if (!parent.empty() && parent != dir && !createDirectories(parent)) return false;
    if (::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST)
        return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

void FileUtils::setBeforeRenameHookForTests(BeforeRenameHook hook) {
    g_beforeRename = hook;
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& data) {
    // A fresh name for every write: two instances on one folder never share
    // a temporary file, and nothing planted at a name is ever written through.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = temporaryPrefixFor(fullPath) + uniqueSuffix();
        fd = createNew(tmp);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        logWarning("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    const char* failed = nullptr;
    int err = 0;
    if (!writeAll(fd, data.data(), data.size())) {
        failed = "write";
    } else if (::fsync(fd) != 0) {
        failed = "fsync";
    }
    if (failed) err = errno;
    if (::close(fd) != 0 && !failed) {
        failed = "close";
        err = errno;
    }
    if (!failed) {
        if (g_beforeRename) g_beforeRename(tmp);
        if (::rename(tmp.c_str(), fullPath.c_str()) != 0) {
            failed = "rename";
            err = errno;
        }
    }
    if (failed) {
        ::unlink(tmp.c_str());
        logWarning("cannot write %s (%s): %s", fullPath.c_str(), failed, std::strerror(err));
        return false;
    }
    if (!syncDirectory(directoryOf(fullPath)))
        logWarning("cannot sync the folder of %s: %s", fullPath.c_str(), std::strerror(errno));
    return true;
}

}  // namespace engine
