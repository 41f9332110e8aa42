/*
 * Lays the recognised entries of a property list over built-in defaults and publishes the result
 * as the one configuration the program shares. Loading works on a fresh object and moves it into
 * the shared instance as its last act, on each way out, so a repeated load starts from the
 * defaults and not from earlier values. A rejected entry costs only itself; a file that cannot be
 * read or parsed costs them all.
 */
#include "shell/AppConfig.h"

#include <utility>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"

AppConfig& AppConfig::current() {
    static AppConfig config;
    return config;
}

void AppConfig::load(engine::FileUtils& files, const std::string& path) {
    AppConfig fresh;
    if (files.findFile(path).empty()) {
        current() = std::move(fresh);
        return;
    }
    const auto text = files.getContents(path);
    // Missing text becomes a failed result with its own error, so the one test below covers
    // unreadable, unparsable and wrongly rooted files.
    const auto parsed = text ? engine::parsePlist(*text) : engine::PlistResult{std::nullopt, "unreadable"};
    if (!parsed || parsed.value->type() != engine::Value::Type::Dict) {
        engine::logWarning("%s: %s; using the built-in configuration", path.c_str(),
                           parsed ? "root is not a dict" : parsed.error.c_str());
        current() = std::move(fresh);
        return;
    }
    const engine::Value& root = *parsed.value;
    // The pointers aim into `fresh`, so it must stay in place until the loop is done. A setting
    // without a row here is reported as unknown.
    const std::pair<const char*, std::string*> fields[] = {
        {"hostActivityClass", &fresh.hostActivityClass},
        {"appPackageId", &fresh.appPackageId},
        {"learnSiblingPackageId", &fresh.learnSiblingPackageId},
        {"songSiblingPackageId", &fresh.songSiblingPackageId},
        {"storeWebPrefix", &fresh.storeWebPrefix},
        {"publisherPage", &fresh.publisherPage},
        {"moreAppsPage", &fresh.moreAppsPage},
        {"storePage", &fresh.storePage},
        {"socialAppLink", &fresh.socialAppLink},
        {"socialPage", &fresh.socialPage},
        {"videoChannel", &fresh.videoChannel},
        {"mailAddress", &fresh.mailAddress},
    };
    for (const auto& [key, value] : root.asDict()) {
        std::string* field = nullptr;
        for (const auto& f : fields)
            if (key == f.first) field = f.second;
        if (!field) {
            // A misspelt key would otherwise fall back to the default without a word.
            engine::logWarning("%s: unknown key %.64s ignored", path.c_str(), key.c_str());
        } else if (value.type() != engine::Value::Type::String || value.asString().empty()) {
            // An empty string ends here too, so the file cannot blank out a default.
            engine::logWarning("%s: %s is not a text; the default stays", path.c_str(), key.c_str());
        } else if (value.asString().size() > kMaxValueLength) {
            // Addresses and ids are short; a longer one is no address of ours (and would be drawn in a panel).
            engine::logWarning("%s: %s is longer than %zu characters; the default stays", path.c_str(), key.c_str(),
                               kMaxValueLength);
        } else if ((field == &fresh.storePage || field == &fresh.moreAppsPage) &&
                   value.asString().rfind("https://", 0) != 0) {
            // Shown inside the app, where a child can reach it: only an encrypted web page replaces the shipped one.
            engine::logWarning("%s: %s is not an https address; the shipped page stays", path.c_str(), key.c_str());
        } else {
            *field = value.asString();
        }
    }
    current() = std::move(fresh);
}
