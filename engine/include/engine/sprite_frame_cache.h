// Sprite frames (a rectangle of a texture, by name) fed from atlas files in
// the format of engine/FORMATS.md. An atlas registered before its picture is
// needed (at launch) costs only its plist and the picture's header: the
// picture is decoded when the first of its frames is asked for.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/renderer.h"

namespace engine {

class FileUtils;
class TextureCache;

struct SpriteFrame {
    TexturePtr texture;
    Rect rect;           // in texture pixels, y down from the top
    std::string name;
};
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

class SpriteFrameCache {
public:
    SpriteFrameCache(TextureCache& textures, FileUtils& files) : textures_(textures), files_(files) {}
    // Loads an atlas; false (with a warning naming the file and the problem) on failure.
    bool addSpriteFramesWithFile(const std::string& atlasPath);
    void addSpriteFrame(SpriteFramePtr frame, const std::string& name);
    // Null (with one warning) when unknown, or when its atlas's picture will not decode.
    SpriteFramePtr getSpriteFrameByName(const std::string& name);
    bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeAll() {
        frames_.clear();
        undecoded_.clear();
    }

private:
    // An atlas's picture not decoded yet, and the frames that wait for it.
    struct Sheet {
        std::string path;
        std::vector<SpriteFramePtr> frames;
        bool failed = false;
    };

    TextureCache& textures_;
    FileUtils& files_;
    std::unordered_map<std::string, SpriteFramePtr> frames_;
    std::unordered_map<const SpriteFrame*, std::shared_ptr<Sheet>> undecoded_;
    std::unordered_set<std::string> warned_;
};

}  // namespace engine
