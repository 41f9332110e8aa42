// Opens links on a Linux desktop with xdg-open, started directly (never
// through a shell) with the address as its one argument. Only http, https
// and mailto addresses are handed on; anything else is refused with a log line.
// Limitations: xdg-open is looked for only in the absolute folders of PATH
// and at its standard place; whether the desktop then opens anything is not
// known here (a started xdg-open counts as opened).
// Dependencies: POSIX (posix_spawn, waitpid) and the engine core.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/platform.h"

namespace engine {

class XdgLinkOpener : public LinkOpener {
public:
    ~XdgLinkOpener() override;
    bool open(const std::string& url) override;

    // http://, https:// (with a host) or mailto: with a bare address (nothing
    // after it), without control characters or spaces.
    static bool isAllowed(const std::string& url);
    // The xdg-open to start: the first in an absolute folder of `pathVariable`
    // (PATH's value), else the standard one; "" when there is none.
    static std::string findOpener(const char* pathVariable);
    static constexpr const char* kStandardOpener = "/usr/bin/xdg-open";

private:
    void reap();
    std::vector<pid_t> children_;
};

}  // namespace engine
