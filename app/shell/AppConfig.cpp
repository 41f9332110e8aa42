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
    const auto parsed = text ? engine::parsePlist(*text) : engine::PlistResult{std::nullopt, "unreadable"};
    if (!parsed || parsed.value->type() != engine::Value::Type::Dict) {
        engine::logWarning("%s: %s; using the built-in configuration", path.c_str(),
                           parsed ? "root is not a dict" : parsed.error.c_str());
        current() = std::move(fresh);
        return;
    }
    const engine::Value& root = *parsed.value;
    auto take = [&root](const char* key, std::string& field) {
        const engine::Value& v = root[key];
        if (v.type() == engine::Value::Type::String && !v.asString().empty()) field = v.asString();
    };
    take("hostActivityClass", fresh.hostActivityClass);
    take("appPackageId", fresh.appPackageId);
    take("learnSiblingPackageId", fresh.learnSiblingPackageId);
    take("songSiblingPackageId", fresh.songSiblingPackageId);
    take("storeWebPrefix", fresh.storeWebPrefix);
    take("publisherPage", fresh.publisherPage);
    take("moreAppsPage", fresh.moreAppsPage);
    take("storePage", fresh.storePage);
    take("socialPage", fresh.socialPage);
    take("videoChannel", fresh.videoChannel);
    take("mailAddress", fresh.mailAddress);
    current() = std::move(fresh);
}
