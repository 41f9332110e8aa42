// The browser helper's line protocol and the navigation rule it enforces:
// bytes arrive in pieces as the pipe gives them, every line is read as a
// command (the helper's side) and as a reply (the app's), a "load" sets the
// page's home, and every line is also tried as a place to navigate to.
// Invariants: lines are whole and bounded; a command's values are in range;
// a navigation allowed keeps the scheme, stays inside the home page's folder
// for files, and on the same host and port for web addresses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/web_helper_protocol.h"
#include "engine/web_origin.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool hasDotDotStep(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

void checkNavigation(const std::string& home, const std::string& target) {
    if (!engine::mayNavigate(home, target)) return;
    const engine::UrlParts h = engine::parseUrl(home), t = engine::parseUrl(target);
    require(h.valid && t.valid);
    require(h.scheme == t.scheme);
    if (t.scheme == "file") {
        require(t.host.empty());
        require(!hasDotDotStep(t.path));
        const std::string folder = h.path.substr(0, h.path.rfind('/') + 1);
        require(!folder.empty() && folder.front() == '/');
        require(t.path.size() > folder.size() && t.path.compare(0, folder.size(), folder) == 0);
    } else {
        require(t.scheme == "http" || t.scheme == "https");
        require(!t.host.empty() && h.host == t.host && h.port == t.port);
        require(t.port >= 1 && t.port <= 65535);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::LineReader reader;
    std::string home = "file:///usr/share/lenteramengaji/web/toko.html";
    // Pieces of the input's own choosing: a byte 0x01 ends a piece.
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\x01', start);
        if (end == std::string::npos) end = bytes.size();
        reader.feed(bytes.data() + start, end - start);
        std::string line;
        while (reader.next(line)) {
            require(line.size() <= engine::LineReader::kMaxLine);
            require(line.find('\n') == std::string::npos);
            const std::string out = engine::protocolLine(line);
            require(out.find('\n') == out.size() - 1);

            const engine::HelperCommand c = engine::parseHelperCommand(line);
            using K = engine::HelperCommand::Kind;
            if (c.kind == K::Geometry) require(c.w >= 1 && c.h >= 1);
            if (c.kind == K::Zoom) require(c.zoom > 0.05 && c.zoom < 20.0);
            if (c.kind == K::Load) {
                require(!c.url.empty());
                checkNavigation(home, c.url);
                home = c.url;
            }
            const engine::HelperReply r = engine::parseHelperReply(line);
            if (r.kind != engine::HelperReply::Kind::NotOurs)
                require(line.compare(0, 6, engine::kHelperReplyPrefix) == 0);
            checkNavigation(home, line);
            checkNavigation(line, home);
        }
        start = end + 1;
    }
    return 0;
}
