#include "engine/texture_cache.h"

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

TexturePtr TextureCache::addImage(const std::string& path) {
    const std::string full = files_.fullPathForFilename(path);  // warns once when missing
    if (full.empty()) return nullptr;
    if (auto it = cache_.find(full); it != cache_.end()) return it->second;
    // A file that would not decode is not tried again every frame.
    if (failed_.count(full)) return nullptr;
    TexturePtr tex = renderer_.loadTexture(full);
    if (!tex) {
        failed_.insert(full);
        logWarning("cannot decode picture: %s", full.c_str());
        return nullptr;
    }
    cache_.emplace(full, tex);
    return tex;
}

TexturePtr TextureCache::getTextureForKey(const std::string& path) const {
    const std::string full = files_.findFile(path);
    if (full.empty()) return nullptr;
    auto it = cache_.find(full);
    return it == cache_.end() ? nullptr : it->second;
}

}  // namespace engine
