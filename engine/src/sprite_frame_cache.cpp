#include "engine/sprite_frame_cache.h"

#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

bool readInt(const Value& dict, const char* key, int64_t& out) {
    const Value& v = dict[key];
    if (v.type() != Value::Type::Integer) return false;
    out = v.asInt();
    return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasPath) {
    const auto contents = files_.getContents(atlasPath);  // warns when missing
    if (!contents) return false;
    const PlistResult parsed = parsePlist(*contents);
    if (!parsed) {
        logWarning("atlas %s: %s", atlasPath.c_str(), parsed.error.c_str());
        return false;
    }
    const Value& root = *parsed.value;
    if (root.type() != Value::Type::Dict) {
        logWarning("atlas %s: the root is not a dict", atlasPath.c_str());
        return false;
    }
    if (root["format"].asString() != "lm-atlas-1") {
        logWarning("atlas %s: format is \"%s\", expected \"lm-atlas-1\"", atlasPath.c_str(),
                   root["format"].asString().c_str());
        return false;
    }
    const Value& textureName = root["texture"];
    if (textureName.type() != Value::Type::String || textureName.asString().empty()) {
        logWarning("atlas %s: no texture", atlasPath.c_str());
        return false;
    }
    if (root["frames"].type() != Value::Type::Dict) {
        logWarning("atlas %s: no frames dict", atlasPath.c_str());
        return false;
    }
    const std::string folder = FileUtils::directoryOf(atlasPath);
    const std::string texturePath =
        folder.empty() ? textureName.asString() : folder + "/" + textureName.asString();
    TexturePtr texture = textures_.addImage(texturePath);
    if (!texture) {
        logWarning("atlas %s: texture %s cannot be loaded", atlasPath.c_str(), texturePath.c_str());
        return false;
    }

    // All frames are checked before any is added: a bad atlas adds nothing.
    std::vector<SpriteFramePtr> loaded;
    for (const auto& [name, f] : root["frames"].asDict()) {
        int64_t x = 0, y = 0, w = 0, h = 0;
        if (f.type() != Value::Type::Dict || !readInt(f, "x", x) || !readInt(f, "y", y) ||
            !readInt(f, "w", w) || !readInt(f, "h", h)) {
            logWarning("atlas %s: frame \"%s\" needs integer x, y, w and h", atlasPath.c_str(), name.c_str());
            return false;
        }
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > texture->width() || y + h > texture->height()) {
            logWarning("atlas %s: frame \"%s\" (%lld, %lld, %lld x %lld) lies outside the %d x %d sheet",
                       atlasPath.c_str(), name.c_str(), static_cast<long long>(x), static_cast<long long>(y),
                       static_cast<long long>(w), static_cast<long long>(h), texture->width(),
                       texture->height());
            return false;
        }
        auto frame = std::make_shared<SpriteFrame>();
        frame->texture = texture;
        frame->rect =
            Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
        frame->name = name;
        loaded.push_back(std::move(frame));
    }
    for (auto& frame : loaded) {
        const std::string name = frame->name;
        addSpriteFrame(std::move(frame), name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame, const std::string& name) {
    if (!frame) return;
    if (frames_.count(name)) logWarning("sprite frame \"%s\" replaced by a later one", name.c_str());
    frames_[name] = std::move(frame);
    warned_.erase(name);
}

SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    if (warned_.insert(name).second) logWarning("sprite frame not found: %s", name.c_str());
    return nullptr;
}

}  // namespace engine
