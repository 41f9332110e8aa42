/*
 * Hands out textures by name and decodes a file only when no copy is held. names_ maps a requested
 * name to its full path, and cache_ holds the textures handed out under that path.
 * removeUnusedTextures moves those nobody else holds to letGo_, a list with the latest at the
 * front and a byte budget, from which addImage takes them back without decoding. missing_ and
 * failed_ remember names and files that gave nothing.
 */
#include "engine/texture_cache.h"

#include "engine/density.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/picture_header.h"

namespace engine {

namespace {

// Counts four bytes a pixel, so 1024 x 1024 makes 4194304. The casts come before the product,
// which would otherwise be computed in a narrower type.
size_t bytesOf(const Texture& t) {
    return static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
}

}  // namespace

// cache_, letGo_ and failed_ are keyed by full path, which means the same file under other search
// paths, so they are kept.
void TextureCache::forgetNamesIfPathsChanged() {
    if (pathsVersion_ == files_.searchPathsVersion()) return;
    // Other search paths may resolve the same name to another file.
    names_.clear();
    missing_.clear();
    pathsVersion_ = files_.searchPathsVersion();
}

TexturePtr TextureCache::addImage(const std::string& path) {
    forgetNamesIfPathsChanged();
    // Scenes ask for the same names again and again: answer those before
    // searching the folders, which costs a stat() a folder.
    if (auto n = names_.find(path); n != names_.end()) {
        // When none of these three answers, the texture was dropped altogether, and the code below
        // finds and decodes the file again.
        if (auto it = cache_.find(n->second); it != cache_.end()) return it->second;
        if (TexturePtr back = takeBack(n->second)) return back;
        if (failed_.count(n->second)) return nullptr;
    }
    if (missing_.count(path)) return nullptr;
    const std::string full = files_.fullPathForFilename(path);  // warns once when missing
    if (full.empty()) {
        missing_.insert(path);
        return nullptr;
    }
    // Recorded before decoding, so a file that fails is also answered from names_ and failed_ next
    // time.
    names_[path] = full;
    // Looked up again by full path, because another name may already have loaded the same file.
    if (auto it = cache_.find(full); it != cache_.end()) return it->second;
    if (TexturePtr back = takeBack(full)) return back;
    // A file that would not decode is not tried again every frame.
    if (failed_.count(full)) return nullptr;
    // A few hundred bytes may claim a picture of gigabytes: refused before decoding.
    if (!pictureSizeAcceptable(full)) {
        failed_.insert(full);
        return nullptr;
    }
    TexturePtr tex = renderer_.loadTexture(full);
    if (!tex) {
        failed_.insert(full);
        logWarning("cannot decode picture: %s", full.c_str());
        return nullptr;
    }
    cache_.emplace(full, tex);
    return tex;
}

// Only looks: it neither decodes nor takes a texture back from letGo_, so one that was let go
// gives null. After a change of search paths names_ is stale, and the name is resolved afresh.
TexturePtr TextureCache::getTextureForKey(const std::string& path) const {
    if (pathsVersion_ == files_.searchPathsVersion()) {
        if (auto n = names_.find(path); n != names_.end()) {
            auto it = cache_.find(n->second);
            return it == cache_.end() ? nullptr : it->second;
        }
    }
    const std::string full = files_.findFile(path);
    if (full.empty()) return nullptr;
    auto it = cache_.find(full);
    return it == cache_.end() ? nullptr : it->second;
}

// Returns null when the picture itself will do. An empty list of densities is remembered too, so a
// picture without variants costs one search.
TexturePtr TextureCache::denserVariant(const Texture& picture, float pixelsPerPoint) {
    const std::string& full = picture.path();
    auto known = densities_.find(full);
    if (known == densities_.end()) {
        // Looked for once a picture: most have no variants.
        std::vector<int> found;
        for (int d = 2; d <= kMaxDensity; ++d)
            if (!files_.findFile(densityVariantPath(full, d)).empty()) found.push_back(d);
        known = densities_.emplace(full, std::move(found)).first;
    }
    if (known->second.empty()) return nullptr;
    const int density = chooseDensity(pixelsPerPoint, known->second);
    return density == 1 ? nullptr : addImage(densityVariantPath(full, density));
}

TexturePtr TextureCache::takeBack(const std::string& full) {
    auto it = letGoIndex_.find(full);
    if (it == letGoIndex_.end()) return nullptr;
    // Moved out before its list node is erased. The index entry goes last because it holds the
    // iterator to that node.
    TexturePtr tex = std::move(it->second->second);
    letGoBytes_ -= bytesOf(*tex);
    letGo_.erase(it->second);
    letGoIndex_.erase(it);
    cache_.emplace(full, tex);
    return tex;
}

void TextureCache::trimLetGo() {
    while (letGoBytes_ > letGoBudget_ && !letGo_.empty()) {
        // The back was let go longest ago. Its key is read from the node, so the index entry has
        // to go before the node does.
        letGoBytes_ -= bytesOf(*letGo_.back().second);
        letGoIndex_.erase(letGo_.back().first);
        letGo_.pop_back();
    }
}

void TextureCache::setLetGoBudget(size_t bytes) {
    letGoBudget_ = bytes;
    trimLetGo();
}

size_t TextureCache::removeUnusedTextures() {
    size_t removed = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of one means that the cache holds the only reference.
        if (it->second.use_count() == 1) {
            // One larger than the whole budget would only push the others out.
            if (const size_t bytes = bytesOf(*it->second); bytes <= letGoBudget_) {
                letGoBytes_ += bytes;
                letGo_.emplace_front(it->first, std::move(it->second));
                // The list iterator stays valid while other nodes come and go, so takeBack can
                // erase this one without a search.
                letGoIndex_[it->first] = letGo_.begin();
            }
            it = cache_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    if (removed == 0) return 0;
    trimLetGo();
    // Runs after the trim, so names whose texture was just pushed out are forgotten too. Names of
    // failed files stay, to keep answering without a search.
    for (auto it = names_.begin(); it != names_.end();) {
        if (!cache_.count(it->second) && !letGoIndex_.count(it->second) && !failed_.count(it->second))
            it = names_.erase(it);
        else
            ++it;
    }
    return removed;
}

// Textures still held elsewhere live on through their shared pointers, but the next addImage
// decodes a second copy. Missing and failed files get another try.
void TextureCache::removeAllTextures() {
    cache_.clear();
    letGo_.clear();
    letGoIndex_.clear();
    letGoBytes_ = 0;
    failed_.clear();
    names_.clear();
    missing_.clear();
    densities_.clear();
}

// Counts cache_ only; textures in letGo_ are tallied in letGoBytes_.
size_t TextureCache::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& [full, tex] : cache_) bytes += bytesOf(*tex);
    return bytes;
}

}  // namespace engine
