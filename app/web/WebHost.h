// The host activity's part in the browser: as on the desktop, except that
// analytics are written to the page's console (and go nowhere else).
#pragma once

#include "shell/DesktopHost.h"

class WebHost : public engine::HostBridge {
public:
    void callStaticVoid(const std::string& method, const std::string& signature,
                        const std::vector<std::string>& args) override;

private:
    DesktopHost links_{""};
};
