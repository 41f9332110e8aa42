// Texture cache: each picture file is decoded once and shared, whatever
// resource path led to it.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/renderer.h"

namespace engine {

class FileUtils;

class TextureCache {
public:
    TextureCache(Renderer& renderer, FileUtils& files) : renderer_(renderer), files_(files) {}
    // `path` is a resource path. Null (with one warning) when missing or undecodable.
    TexturePtr addImage(const std::string& path);
    TexturePtr getTextureForKey(const std::string& path) const;
    void removeAllTextures() {
        cache_.clear();
        failed_.clear();
    }
    size_t count() const { return cache_.size(); }  // files decoded and kept

private:
    Renderer& renderer_;
    FileUtils& files_;
    std::unordered_map<std::string, TexturePtr> cache_;  // by full path
    std::unordered_set<std::string> failed_;             // full paths that would not decode
};

}  // namespace engine
