// A line log of our own that stays bounded: lines are appended to a regular
// file owned by this user, never through a link and never into a FIFO or a
// device; past a size the file becomes "<name>.1" (one old copy) and a new
// one starts. Anything else at the name is refused with one log line.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class AppendLog {
public:
    static constexpr size_t kDefaultRotateBytes = 256 * 1024;

    // `path` "" keeps nothing.
    explicit AppendLog(std::string path, size_t rotateBytes = kDefaultRotateBytes);

    // Appends `line` and a newline; false when it could not be written.
    bool append(const std::string& line);
    const std::string& path() const { return path_; }
    static std::string oldCopyOf(const std::string& path) { return path + ".1"; }

private:
    int openOwn();
    std::string path_;
    size_t rotateBytes_;
    bool warned_ = false;
};

}  // namespace engine
