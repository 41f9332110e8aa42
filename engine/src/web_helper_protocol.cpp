/*
 * Splits a byte stream into lines, and parses such lines as commands to a helper or as its
 * prefixed replies. LineReader buffers pieces of any size; after a feed, next should be called
 * until it returns false, as it hands out one line at a time. protocolLine works the other way and
 * makes any text into exactly one line. Malformed commands raise no error: they come back with the
 * kind they were constructed with.
 */
#include "engine/web_helper_protocol.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

void LineReader::feed(const char* bytes, size_t size) {
    buffer_.append(bytes, size);
}

bool LineReader::next(std::string& line) {
    for (;;) {
        // The part before scanned_ is known to hold no newline, so a long line arriving in small
        // pieces is not searched from its start each time.
        const size_t end = buffer_.find('\n', scanned_);
        if (end == std::string::npos) {
            if (buffer_.size() > kMaxLine) {
                // No end in sight: forget what came, and the rest up to the next newline.
                if (!skipping_) ++dropped_;
                // An overlong line is counted once: later pieces find the flag set, and the
                // newline that ends the line clears it without counting again.
                skipping_ = true;
                buffer_.clear();
            }
            scanned_ = buffer_.size();
            return false;
        }
        std::string whole = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        scanned_ = 0;
        // Either the tail of a line already given up, or an overlong line that arrived complete
        // with its newline. Both are discarded and the search goes on.
        if (skipping_ || whole.size() > kMaxLine) {
            if (!skipping_) ++dropped_;
            skipping_ = false;
            continue;
        }
        if (!whole.empty() && whole.back() == '\r') whole.pop_back();
        line = std::move(whole);
        return true;
    }
}

HelperCommand parseHelperCommand(const std::string& line) {
    HelperCommand c;
    const size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string{} : line.substr(space + 1);
    using K = HelperCommand::Kind;
    if (verb == "load") {
        if (!arg.empty()) {
            c.kind = K::Load;
            c.url = arg;
        }
    } else if (verb == "geometry") {
        int x = 0, y = 0, w = 0, h = 0;
        char rest = 0;
        // The final %c catches leftovers: "0 0 800 600" converts four items and passes, "0 0 800
        // 600 x" converts five and is refused. x and y may be negative.
        if (std::sscanf(arg.c_str(), "%d %d %d %d %c", &x, &y, &w, &h, &rest) == 4 && w > 0 && h > 0 &&
            w <= 65535 && h <= 65535) {
            c.kind = K::Geometry;
            c.x = x, c.y = y, c.w = w, c.h = h;
        }
    } else if (verb == "zoom") {
        char* end = nullptr;
        const double zoom = std::strtod(arg.c_str(), &end);
        // The whole argument must be consumed, so "1.5x" is refused; both bounds are exclusive.
        if (!arg.empty() && end && *end == '\0' && std::isfinite(zoom) && zoom > 0.05 && zoom < 20.0) {
            c.kind = K::Zoom;
            c.zoom = zoom;
        }
    } else if (arg.empty()) {
        if (verb == "reload") c.kind = K::Reload;
        if (verb == "show") c.kind = K::Show;
        if (verb == "hide") c.kind = K::Hide;
        if (verb == "quit") c.kind = K::Quit;
    }
    return c;
}

HelperReply parseHelperReply(const std::string& line) {
    HelperReply r;
    const std::string prefix = kHelperReplyPrefix;
    if (line.compare(0, prefix.size(), prefix) != 0) return r;  // a library's chatter
    // text and detail are filled before the kind is chosen, so an Unknown reply still carries its
    // words. Replies without a detail are compared whole ("ready now" is Unknown), the others by
    // first word.
    r.text = line.substr(prefix.size());
    const size_t space = r.text.find(' ');
    const std::string word = r.text.substr(0, space);
    r.detail = space == std::string::npos ? std::string{} : r.text.substr(space + 1);
    using K = HelperReply::Kind;
    if (r.text == "ready")
        r.kind = K::Ready;
    else if (r.text == "shown")
        r.kind = K::Shown;
    else if (r.text == "key back")
        r.kind = K::KeyBack;
    else if (r.text == "web-process-terminated")
        r.kind = K::ProcessEnded;
    else if (word == "failed")
        r.kind = K::Failed;
    else if (word == "refused" && !r.detail.empty())
        r.kind = K::Refused;
    else if (word == "loaded")
        r.kind = K::Loaded;
    else if (word == "load-failed")
        r.kind = K::LoadFailed;
    else
        r.kind = K::Unknown;
    return r;
}

// A line break inside the text would reach the reader as a second line, so "load a\nquit" goes out
// as "load a quit".
std::string protocolLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    out += '\n';
    return out;
}

}  // namespace engine
