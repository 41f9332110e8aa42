// Values the app is configured with rather than built with: the host
// activity class, sibling apps, the maker's pages and addresses. Read once at
// launch from "config.plist" in the resource tree; every key has a default.
#pragma once

#include <string>

namespace engine {
class FileUtils;
}

struct AppConfig {
    // The longest value taken from the file: an address or an id has room in its panel at this length.
    static constexpr size_t kMaxValueLength = 2048;
    std::string hostActivityClass = "id/wrenharbor/lenteramengaji/AppActivity";  // JNI form
    std::string appPackageId = "id.wrenharbor.lenteramengaji";
    std::string learnSiblingPackageId = "id.wrenharbor.iqrojilid";   // the learning menu's fourth button
    std::string songSiblingPackageId = "id.wrenharbor.lagubalita";   // the song replay popup's picture
    std::string storeWebPrefix = "https://play.google.com/store/apps/details?id=";
    std::string publisherPage = "https://play.google.com/store/apps/dev?id=wrenharbor";
    // The two web-page scenes: a page of the resource tree unless an https address is configured.
    std::string moreAppsPage = "web/aplikasi.html";
    std::string storePage = "web/toko.html";
    // The maker's social page: in the social network app's own scheme, and
    // the same page on the web for platforms that cannot open that scheme.
    std::string socialAppLink = "fb://page/102938475610293";
    std::string socialPage = "https://www.facebook.com/wrenharbor.id";
    std::string videoChannel = "https://www.youtube.com/@wrenharbor";
    std::string mailAddress = "halo@wrenharbor.id";

    // The current configuration (defaults until load() succeeds).
    static AppConfig& current();
    // Reads `path` through the engine's files; a missing file keeps the
    // defaults quietly, a bad one keeps them with a warning.
    static void load(engine::FileUtils& files, const std::string& path = "config.plist");
};
