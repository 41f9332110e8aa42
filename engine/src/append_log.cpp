/*
 * Appends lines to a log file, opening and closing it within each call, so no descriptor is held
 * in between. When the next line would push the file past its limit, it is renamed away and a new
 * one begun. Failures return false, and one shared flag keeps repeats from being logged.
 */
#include "engine/append_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

AppendLog::AppendLog(std::string path, size_t rotateBytes)
    : path_(std::move(path)), rotateBytes_(rotateBytes) {}

// The file at the name if it is a regular one of ours; -1 (said once) if not.
int AppendLog::openOwn() {
    std::string why;
    const int fd = FileUtils::openRegularFile(path_, O_WRONLY | O_APPEND | O_CREAT, &why, 0644);
    if (fd < 0) {
        if (!warned_) logWarning("log file %s refused: %s", path_.c_str(), why.c_str());
        warned_ = true;
        return -1;
    }
    struct stat st {};
    // Asked of the open descriptor, not the name, so the answer holds for the very file being
    // written.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        if (!warned_) logWarning("log file %s refused: it belongs to another user", path_.c_str());
        warned_ = true;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool AppendLog::append(const std::string& line) {
    if (path_.empty()) return false;
    int fd = openOwn();
    if (fd < 0) return false;
    const std::string out = line + "\n";
    struct stat st {};
    // With a limit of 100, a 90-byte file takes 10 more bytes, newline included, but rotates for
    // 11. An empty file is not rotated, so an overlong line still gets written.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) + out.size() > rotateBytes_) {
        ::close(fd);
        // The old copy before it goes is only ever a file we wrote.
        if (std::rename(path_.c_str(), oldCopyOf(path_).c_str()) != 0) {
            if (!warned_)
                logWarning("log file %s cannot be rotated: %s", path_.c_str(), std::strerror(errno));
            warned_ = true;
            return false;
        }
        fd = openOwn();
        if (fd < 0) return false;
    }
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        // May take only part of the line; the loop then continues from there.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!warned_)
                logWarning("log file %s cannot be written: %s", path_.c_str(), std::strerror(errno));
            warned_ = true;
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace engine
