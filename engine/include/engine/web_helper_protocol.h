// The line protocol between the app and its desktop browser helper, shared
// by both sides so that each reads what the other writes the same way.
// Down, one command a line: load URL | reload | geometry X Y W H | show |
// hide | zoom F | quit. Up, lines starting "lmweb ": ready | shown |
// failed WHY | refused WHAT URL | web-process-terminated | key back |
// loaded URL | load-failed URL WHY; any other line is not ours.
// Standard library only: the helper process links it as it is.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Splits bytes as they arrive into lines; a line longer than the limit is
// dropped whole (its end included), never kept growing.
class LineReader {
public:
    static constexpr size_t kMaxLine = 64 * 1024;
    void feed(const char* bytes, size_t size);
    // The next complete line (without its newline, a CR before it dropped); false when none yet.
    bool next(std::string& line);
    size_t droppedLines() const { return dropped_; }

private:
    std::string buffer_;
    size_t scanned_ = 0;
    bool skipping_ = false;  // inside a line that went over the limit
    size_t dropped_ = 0;
};

struct HelperCommand {
    enum class Kind { Load, Reload, Geometry, Show, Hide, Zoom, Quit, Unknown };
    Kind kind = Kind::Unknown;
    std::string url;                 // load
    int x = 0, y = 0, w = 0, h = 0;  // geometry: w and h at least 1
    double zoom = 1.0;               // zoom: within (0.05, 20)
};
// A command line as the helper takes it; a malformed one is Unknown.
HelperCommand parseHelperCommand(const std::string& line);

struct HelperReply {
    enum class Kind {
        Ready,
        Shown,
        Failed,
        Refused,
        ProcessEnded,
        KeyBack,
        Loaded,
        LoadFailed,
        Unknown,
        NotOurs
    };
    Kind kind = Kind::NotOurs;
    std::string text;    // the reply after "lmweb "
    std::string detail;  // after the reply's first word
};
// A line from the helper as the app takes it.
HelperReply parseHelperReply(const std::string& line);

// One line of either direction: newlines inside become spaces, one at the end.
std::string protocolLine(const std::string& text);
inline constexpr const char* kHelperReplyPrefix = "lmweb ";

}  // namespace engine
