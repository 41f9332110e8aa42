/*
 * Splits a URL into scheme, host, port and path, and decides whether a page may move on to another
 * address. mayNavigate parses both addresses with parseUrl and compares folders for file URLs, or
 * host and port for http and https. Anything parseUrl can't read clearly comes back with valid
 * unset, and mayNavigate then says no. fileUrl goes the other way and builds a file URL from a
 * path.
 */
#include "engine/web_origin.h"

#include <cctype>
#include <vector>

namespace engine {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; false on a broken escape or a decoded NUL.
bool decode(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Two digits must follow the sign: "%4" at the end is refused. Each escape is decoded
        // once, so "%2541" gives "%41" and not "A".
        if (i + 2 >= in.size()) return false;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Removes "." steps; false when a ".." step would climb out (and is thus refused).
bool normalisePath(const std::string& path, std::string& out) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t slash = path.find('/', i);
        const std::string part = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        if (part == "..") return false;
        // Empty steps go too, so doubled and trailing slashes vanish: "/a//./b/" becomes "/a/b".
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    out.clear();
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    if (out.empty()) out.push_back('/');
    return true;
}

}  // namespace

// valid is set last, so every early return hands back an invalid result, even if some fields are
// filled by then.
UrlParts parseUrl(const std::string& url) {
    UrlParts u;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '\\') return u;  // spaces, controls, backslashes: nothing to guess at
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return u;
    u.scheme = lower(url.substr(0, colon));
    std::string rest = url.substr(colon + 3);
    const size_t cut = rest.find_first_of("?#");
    // The query and fragment go first, so that a "/", ":" or "@" within them isn't taken for part
    // of the host or path.
    if (cut != std::string::npos) rest.resize(cut);
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    const std::string rawPath = slash == std::string::npos ? "/" : rest.substr(slash);

    if (u.scheme == "file") {
        if (!authority.empty() && lower(authority) != "localhost") return u;
        std::string decoded;
        // Decoding comes before normalising so that a ".." written as "%2e%2e" is caught as well.
        if (!decode(rawPath, decoded) || !normalisePath(decoded, u.path)) return u;
        u.valid = true;
        return u;
    }
    if (u.scheme != "http" && u.scheme != "https") return u;
    // The host begins after the last "@"; whatever stands before it is a user name or password.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority, port;
    // An IPv6 host has colons of its own, so the port is sought only after the bracket:
    // "[::1]:8080" gives the host "[::1]" and port 8080.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return u;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return u;
            port = authority.substr(close + 2);
        }
    } else {
        const size_t c = authority.find(':');
        if (c != std::string::npos) {
            host = authority.substr(0, c);
            port = authority.substr(c + 1);
        }
    }
    if (host.empty()) return u;
    u.host = lower(host);
    if (port.empty()) {
        u.port = u.scheme == "https" ? 443 : 80;
    } else {
        // Five digits at most keep the sum below within an int.
        if (port.size() > 5) return u;
        int p = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return u;
            p = p * 10 + (c - '0');
        }
        if (p < 1 || p > 65535) return u;
        u.port = p;
    }
    std::string decoded;
    if (!decode(rawPath, decoded)) return u;
    u.path = decoded;
    u.valid = true;
    return u;
}

bool mayNavigate(const std::string& home, const std::string& target) {
    const UrlParts h = parseUrl(home), t = parseUrl(target);
    if (!h.valid || !t.valid || h.scheme != t.scheme) return false;
    if (h.scheme == "file") {
        const size_t lastSlash = h.path.rfind('/');
        const std::string folder = h.path.substr(0, lastSlash + 1);
        return t.path.size() > folder.size() && t.path.compare(0, folder.size(), folder) == 0;
    }
    // Default ports are already filled in, so an https address with ":443" matches the same one
    // without it.
    return h.host == t.host && h.port == t.port;
}

// The path should begin with "/", or parseUrl would read its first step as a host. Other bytes are
// escaped one by one: a space becomes %20, and decode turns it back.
std::string fileUrl(const std::string& absolutePath) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace engine
