/*
 * Loads atlases into named sprite frames and answers lookups by name. When the sheet's picture is
 * not in the texture cache but its PNG header gives an acceptable size, the frames are checked
 * against that size and registered without a texture; the picture is decoded at the first lookup
 * of one of them. Until then undecoded_ maps each frame's address to the Sheet it shares with the
 * rest of its atlas. One successful decode fills in the texture for the whole sheet.
 */
#include "engine/sprite_frame_cache.h"

#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/picture_header.h"
#include "engine/plist.h"
#include "engine/texture_cache.h"
#include "format_file.h"

namespace engine {

namespace {

// Strict about the type: a value of another type is refused, not converted, and out then keeps
// what it held.
bool readInt(const Value& dict, const char* key, int64_t& out) {
    const Value& v = dict[key];
    if (v.type() != Value::Type::Integer) return false;
    out = v.asInt();
    return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasPath) {
    // All frames are checked before any is added: a bad atlas adds nothing.
    std::vector<SpriteFramePtr> loaded;
    // Stays null when the texture is at hand or had to be decoded during the load. When set, it
    // marks the loaded frames as waiting for their picture.
    std::shared_ptr<Sheet> sheet;
    auto read = [&](const Value& root, std::string& error) {
        if (!detail::checkFormat(root, "lm-atlas-1", error)) return false;
        const Value& textureName = root["texture"];
        if (textureName.type() != Value::Type::String || textureName.asString().empty()) {
            error = "no texture";
            return false;
        }
        if (!FileUtils::staysInsideResources(textureName.asString())) {
            error = "texture \"" + textureName.asString() + "\" lies outside the resource tree";
            return false;
        }
        if (root["frames"].type() != Value::Type::Dict) {
            error = "no frames dict";
            return false;
        }
        // The texture name is taken relative to the atlas: "ui/main.plist" naming "main.png" asks
        // for "ui/main.png".
        const std::string folder = FileUtils::directoryOf(atlasPath);
        const std::string texturePath =
            folder.empty() ? textureName.asString() : folder + "/" + textureName.asString();
        // A PNG tells its size in its header; anything else is decoded now.
        TexturePtr texture = textures_.getTextureForKey(texturePath);
        int64_t sheetW = 0, sheetH = 0;
        if (!texture) {
            const std::string full = files_.findFile(texturePath);
            const auto size = full.empty() ? std::nullopt : readPngSize(full);
            // A header that cannot be read, or that gives an empty or oversized picture, leads to
            // addImage, whose result then decides whether the atlas loads.
            if (size && size->width > 0 && size->height > 0 && size->width <= kMaxPictureSide &&
                size->height <= kMaxPictureSide) {
                sheet = std::make_shared<Sheet>();
                sheet->path = texturePath;
                sheetW = size->width;
                sheetH = size->height;
            } else {
                texture = textures_.addImage(texturePath);
                if (!texture) {
                    error = "texture " + texturePath + " cannot be loaded";
                    return false;
                }
            }
        }
        if (texture) {
            sheetW = texture->width();
            sheetH = texture->height();
        }
        for (const auto& [name, f] : root["frames"].asDict()) {
            int64_t x = 0, y = 0, w = 0, h = 0;
            if (f.type() != Value::Type::Dict || !readInt(f, "x", x) || !readInt(f, "y", y) ||
                !readInt(f, "w", w) || !readInt(f, "h", h)) {
                error = "frame \"" + name + "\" needs integer x, y, w and h";
                return false;
            }
            // Compared without sums, so values near the ends of 64 bits cannot wrap into the sheet.
            if (x < 0 || y < 0 || w <= 0 || h <= 0 || w > sheetW || h > sheetH || x > sheetW - w ||
                y > sheetH - h) {
                error = "frame \"" + name + "\" (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                        std::to_string(w) + " x " + std::to_string(h) + ") lies outside the " +
                        std::to_string(sheetW) + " x " + std::to_string(sheetH) + " sheet";
                return false;
            }
            auto frame = std::make_shared<SpriteFrame>();
            // Null for a waiting sheet; getSpriteFrameByName sets it once the picture is decoded.
            frame->texture = texture;
            frame->rect =
                Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
            frame->name = name;
            loaded.push_back(std::move(frame));
        }
        return true;
    };
    if (!detail::loadFormatFile(files_, atlasPath, "atlas", read)) return false;
    // The sheet holds its frames and each undecoded_ entry holds the sheet, so a frame lives as
    // long as its address serves as a key and no other frame can take that address.
    if (sheet) {
        sheet->frames = loaded;
        for (const auto& frame : loaded) undecoded_[frame.get()] = sheet;
    }
    for (auto& frame : loaded) {
        // Copied first: the order in which arguments are evaluated is not fixed, so frame might be
        // moved from before frame->name is read in the call.
        const std::string name = frame->name;
        addSpriteFrame(std::move(frame), name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame, const std::string& name) {
    if (!frame) return;
    if (auto old = frames_.find(name); old != frames_.end()) {
        logWarning("sprite frame \"%s\" replaced by a later one", name.c_str());
        // Must come before the overwrite below, while old->second still gives the address used as
        // the key.
        undecoded_.erase(old->second.get());
    }
    frames_[name] = std::move(frame);
    warned_.erase(name);
}

// Returns null for an unknown name and also for a known frame whose picture does not decode, so a
// frame still waiting is not handed out.
SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        const auto waiting = undecoded_.find(it->second.get());
        if (waiting == undecoded_.end()) return it->second;
        // A copy of the pointer, not a reference: the loop below erases the map entries that own
        // the sheet while it walks sheet->frames.
        const std::shared_ptr<Sheet> sheet = waiting->second;
        if (!sheet->failed) {
            // The texture cache warns once about a picture that will not decode.
            if (TexturePtr texture = textures_.addImage(sheet->path)) {
                for (const auto& frame : sheet->frames) {
                    frame->texture = texture;
                    undecoded_.erase(frame.get());
                }
                return it->second;
            }
            // Shared by the whole sheet: later lookups of its other frames return null too,
            // without asking the texture cache again.
            sheet->failed = true;
        }
        return nullptr;
    }
    if (warned_.insert(name).second) logWarning("sprite frame not found: %s", name.c_str());
    return nullptr;
}

}  // namespace engine
