#include "shell/DesktopHost.h"

#include <cctype>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/mail_address.h"
#include "shell/AppConfig.h"

namespace {

constexpr const char* kMarketPrefix = "market://details?id=";

// Package ids are dotted names; anything else could smuggle more into the address.
bool isPackageId(const std::string& id) {
    // An empty id would leave a store address with nothing after its prefix.
    if (id.empty() || id.size() > 255) return false;
    // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_') return false;
    return true;
}

void openLink(const std::string& url) {
    if (url.empty()) return;
    engine::Engine::get().openURL(url);
}

}  // namespace

DesktopHost::DesktopHost(std::string analyticsFile) : analytics_(std::move(analyticsFile)) {}

std::string DesktopHost::webAddressFor(const std::string& intentUrl) {
    const std::string prefix = kMarketPrefix;
    if (intentUrl.compare(0, prefix.size(), prefix) != 0) return intentUrl;
    const std::string id = intentUrl.substr(prefix.size());
    if (!isPackageId(id)) return {};
    return AppConfig::current().storeWebPrefix + id;
}

void DesktopHost::record(const char* kind, const std::string& name) {
    // Best effort: a line that cannot be written is lost (the log says why, once).
    analytics_.append(std::string(kind) + '\t' + name);
}

void DesktopHost::callStaticVoid(const std::string& method, const std::string& /*signature*/,
                                 const std::vector<std::string>& args) {
    // Methods without an argument arrive with an empty list, on which front() must not be called.
    const std::string arg = args.empty() ? std::string{} : args.front();
    const AppConfig& config = AppConfig::current();
    if (method == "trackLayar") {
        record("screen", arg);
    } else if (method == "LogFirebaseEvent") {
        record("event", arg);
    } else if (method == "OpenIntentURL") {
        const std::string url = webAddressFor(arg);
        // An empty result covers both a refused package id and an empty request; openLink then
        // does nothing.
        if (url.empty()) engine::logWarning("store link refused: %s", arg.c_str());
        openLink(url);
    } else if (method == "ShowRateReview") {
        openLink(config.storeWebPrefix + config.appPackageId);
    } else if (method == "openPublisherPage") {
        openLink(config.publisherPage);
    } else if (method == "OpenYoutubeChannel") {
        openLink(config.videoChannel);
    } else if (method == "showMail") {
        // Our own mailto: from a bare address; a configured "a@b?attach=..." goes nowhere.
        if (engine::isBareMailAddress(config.mailAddress))
            openLink("mailto:" + config.mailAddress);
        else
            engine::logWarning("mail address refused (not a bare address): %s", config.mailAddress.c_str());
    }
    // showAdInterstitial, showBannerAd, hideBannerAd: no advertising on the desktop.
}
