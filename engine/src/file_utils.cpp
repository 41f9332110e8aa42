#include "engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

FileUtils::BeforeRenameHook g_beforeRename = nullptr;

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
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
    auto data = readFile(full);
    if (!data && warned_.insert(path).second) logWarning("cannot read file: %s", full.c_str());
    return data;
}

void FileUtils::warnMissing(const std::string& path) {
    // Once per path: scenes ask for the same missing picture every frame.
    if (warned_.insert(path).second) logWarning("file not found: %s", path.c_str());
}

std::optional<std::string> FileUtils::readFile(const std::string& fullPath) {
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string FileUtils::temporaryPathFor(const std::string& fullPath) {
    return fullPath + ".tmp";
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
    const std::string tmp = temporaryPathFor(fullPath);
    // O_TRUNC: a temporary file left by a crash is simply written over.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno != ENOENT) {
        // A leftover we may not open (read-only, say): remove it and try once more.
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
