#include "xdg_link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "engine/log.h"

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

bool XdgLinkOpener::isAllowed(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    if (startsWithNoCase(url, "https://")) return url.size() > 8;
    if (startsWithNoCase(url, "http://")) return url.size() > 7;
    if (startsWithNoCase(url, "mailto:")) return url.size() > 7 && url.find('@') != std::string::npos;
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
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        logWarning("could not start xdg-open for %s (error %d)", url.c_str(), rc);
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace engine
