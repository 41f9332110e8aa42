// Link opener over xdg-open: checks the address, finds xdg-open in the
// absolute folders of PATH, starts it without a shell and reaps it later.
// Limitations: fire and forget; xdg-open's own failure is not reported.
// Dependencies: POSIX (posix_spawn, waitpid) and the engine core.
#include "xdg_link_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/log.h"
#include "engine/mail_address.h"

extern char** environ;

namespace engine {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t k = 0;
    for (; prefix[k]; ++k) {
        if (k >= s.size() || std::tolower(static_cast<unsigned char>(s[k])) != prefix[k]) return false;
    }
    return true;
}

}  // namespace

std::string XdgLinkOpener::findOpener(const char* pathVariable) {
    // Only absolute folders: an empty or relative entry would mean the
    // current directory, where anyone may have put an "xdg-open".
    std::string path = pathVariable ? pathVariable : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + "xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return ::access(kStandardOpener, X_OK) == 0 ? kStandardOpener : std::string{};
}

bool XdgLinkOpener::isAllowed(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    if (startsWithNoCase(url, "https://")) return url.size() > 8;
    if (startsWithNoCase(url, "http://")) return url.size() > 7;
    if (startsWithNoCase(url, "mailto:")) return isBareMailAddress(url.substr(7));
    return false;
}

XdgLinkOpener::~XdgLinkOpener() { reap(); }

void XdgLinkOpener::reap() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
}

bool XdgLinkOpener::open(const std::string& url) {
    reap();
    if (!isAllowed(url)) {
        logWarning("link refused (only http, https and mailto are opened): %s", url.c_str());
        return false;
    }
    std::string program = findOpener(std::getenv("PATH"));
    if (program.empty()) {
        logWarning("no xdg-open in the absolute folders of PATH nor at %s; link not opened: %s", kStandardOpener,
                   url.c_str());
        return false;
    }
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        logWarning("could not start xdg-open for %s (error %d)", url.c_str(), rc);
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace engine
