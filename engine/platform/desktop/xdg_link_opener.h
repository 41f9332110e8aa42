// Opens links on a Linux desktop with xdg-open, started directly (never
// through a shell) with the address as its one argument. Only http, https
// and mailto addresses are handed on; anything else is refused with a log line.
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

    // http://, https:// (with a host) or mailto: (with an address), without
    // control characters or spaces.
    static bool isAllowed(const std::string& url);

private:
    void reap();
    std::vector<pid_t> children_;
};

}  // namespace engine
