// Texture cache: each picture file is decoded once and shared, whatever
// resource path led to it, and kept while something shows it. Pictures a
// left scene alone showed are let go into a small set bounded by their
// pixel bytes, the most recently let go kept first, so that going back to a
// scene just left (a module's menu) does not decode them all again.
//
// Decoding ahead: the pictures a scene's successors show first (the plan,
// given by the app) are decoded while it runs, off the frame: on a worker
// thread, or in slices between frames where there are no threads (the web).
// What is decoded waits in the let-go set, under the same budget.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/renderer.h"

namespace engine {

class FileUtils;

enum class DecodeAhead {
    Off,
    Thread,  // a worker decodes; the frame makes one texture of its work at a time
    Slices,  // decodeAheadSlice, called between frames, decodes one picture
};

class TextureCache {
public:
    TextureCache(Renderer& renderer, FileUtils& files);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // `path` is a resource path. Null (with one warning) when missing or undecodable.
    // A name asked for before is answered without going to the disk.
    TexturePtr addImage(const std::string& path);
    TexturePtr getTextureForKey(const std::string& path) const;
    // The denser variant ("name@2x.png"...) of a loaded picture that suits
    // drawing it at `pixelsPerPoint` screen pixels a point, or null when the
    // picture itself suits best or has no variants.
    TexturePtr denserVariant(const Texture& picture, float pixelsPerPoint);
    // Lets go of the pictures that nothing but the cache holds any more (those
    // of a scene that has left); returns how many. They go to the let-go set,
    // whose oldest are freed beyond its budget.
    size_t removeUnusedTextures();
    void removeAllTextures();
    size_t count() const { return cache_.size(); }  // files decoded and held
    // Pixel memory of the held pictures at four bytes a pixel.
    size_t pixelBytes() const;
    // Pixel bytes the let-go set may keep (0 keeps none), and what it keeps now.
    static constexpr size_t kDefaultLetGoBytes = size_t{24} << 20;
    void setLetGoBudget(size_t bytes);
    size_t letGoBytes() const { return letGoBytes_; }

    // How pictures are decoded ahead; Off until set. Backends that decode no
    // pixels have nothing to do ahead and are left alone.
    void setDecodeAhead(DecodeAhead mode);
    // For each scene class, the pictures the scenes it opens show first.
    void setDecodeAheadPlan(std::map<std::string, std::vector<std::string>> plan);
    // The scene `sceneClass` has come in: its plan is decoded ahead.
    void sceneEntered(const std::string& sceneClass);
    // Queues resource paths for decoding ahead (those held, let go or queued already are skipped).
    void decodeAhead(const std::vector<std::string>& paths);
    // Once a frame, on the main thread: one picture the worker finished becomes a texture.
    void frameStep();
    // Between frames, without a worker: decodes and keeps one queued picture; false when none waits.
    bool decodeAheadSlice();
    // Pictures queued, being decoded or decoded and waiting for their texture.
    size_t decodeAheadPending() const;

private:
    struct Ahead;
    // `planned`: the running scene's plan, whose pictures are let go last.
    void queueAhead(const std::vector<std::string>& paths, bool planned);
    TexturePtr fromAhead(const std::string& full);
    void keepAhead(const std::string& full, TexturePtr tex);

    void forgetNamesIfPathsChanged();
    TexturePtr takeBack(const std::string& full);
    void trimLetGo();

    Renderer& renderer_;
    FileUtils& files_;
    std::unordered_map<std::string, TexturePtr> cache_;   // by full path
    std::unordered_set<std::string> failed_;              // full paths that would not decode
    std::unordered_map<std::string, std::string> names_;  // requested name -> full path
    std::unordered_set<std::string> missing_;             // requested names found nowhere
    std::unordered_map<std::string, std::vector<int>> densities_;  // full path -> its variants' densities
    unsigned pathsVersion_ = 0;
    // Let go, most recent first; by full path.
    std::list<std::pair<std::string, TexturePtr>> letGo_;
    std::unordered_map<std::string, std::list<std::pair<std::string, TexturePtr>>::iterator> letGoIndex_;
    size_t letGoBytes_ = 0;
    size_t letGoBudget_ = kDefaultLetGoBytes;
    std::unordered_set<std::string> wanted_;  // full paths of the running scene's plan
    std::unique_ptr<Ahead> ahead_;
    std::map<std::string, std::vector<std::string>> plan_;
};

}  // namespace engine
