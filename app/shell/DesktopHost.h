// The host activity's part on the desktop. Analytics go to a local file in
// the data folder and nowhere else (a children's app sends nothing off the
// device); advertising shows nothing; store, rating, publisher, channel and
// mail requests become links for the platform's link opener.
#pragma once

#include <string>
#include <vector>

#include "engine/append_log.h"
#include "engine/platform.h"

class DesktopHost : public engine::HostBridge {
public:
    // `analyticsFile` "" keeps analytics nowhere; it is bounded (one old copy
    // past 256 KB) and only ever our own regular file.
    explicit DesktopHost(std::string analyticsFile);

    void callStaticVoid(const std::string& method, const std::string& signature,
                        const std::vector<std::string>& args) override;

    // "market://details?id=<package>" -> the store's web page for it; other
    // addresses unchanged. "" when the package id is not a plain one.
    static std::string webAddressFor(const std::string& intentUrl);

private:
    void record(const char* kind, const std::string& name);
    engine::AppendLog analytics_;
};
