/*
 * Hands out shared textures by name. addImage resolves a name to a full path and looks that up in
 * the cache, then in a list of textures let go but kept within a byte budget, before it decodes.
 * Pictures wanted soon can be decoded ahead, by a worker thread or one per call on the caller's
 * own, and then wait in the let-go list. The worker shares its queue and results under a mutex;
 * the other maps have no lock, so the public calls belong on one thread.
 */
#include "engine/texture_cache.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/density.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/picture_header.h"

namespace engine {

namespace {

// Counts four bytes a pixel, widened before multiplying: 1024 by 512 gives 2,097,152. letGoBytes_
// adds and subtracts this same figure, so it must not change while a texture is held.
size_t bytesOf(const Texture& t) {
    return static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
}

}  // namespace

// The pictures decoded ahead, by full path, from queued to decoded; shared
// with the worker under `mutex`.
struct TextureCache::Ahead {
    DecodeAhead mode = DecodeAhead::Off;
    mutable std::mutex mutex;
    std::condition_variable wake;      // the worker: work to do, or stop
    std::condition_variable finished;  // the main thread: the picture in flight is done
    std::deque<std::string> queue;
    std::string inFlight;
    std::deque<std::pair<std::string, std::unique_ptr<DecodedPicture>>> done;
    bool stop = false;
    std::thread worker;

    bool knows(const std::string& full) const {
        return inFlight == full || std::find(queue.begin(), queue.end(), full) != queue.end() ||
               std::any_of(done.begin(), done.end(), [&](const auto& d) { return d.first == full; });
    }
};

TextureCache::TextureCache(Renderer& renderer, FileUtils& files)
    : renderer_(renderer), files_(files), ahead_(std::make_unique<Ahead>()) {}

// The worker must be joined before the members it uses go; destroying a joinable std::thread would
// also terminate the program.
TextureCache::~TextureCache() { setDecodeAhead(DecodeAhead::Off); }

void TextureCache::setDecodeAhead(DecodeAhead mode) {
    Ahead& a = *ahead_;
    if (a.worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            a.stop = true;
            a.queue.clear();
        }
        // The lock is released by now: the worker needs it to store its last picture, and join
        // would otherwise never return.
        a.wake.notify_all();
        a.worker.join();  // a picture in flight is finished first
        a.stop = false;
    }
    a.done.clear();
    a.mode = renderer_.drawsPixels() ? mode : DecodeAhead::Off;
    if (a.mode != DecodeAhead::Thread) return;
    a.worker = std::thread([this] {
        Ahead& w = *ahead_;
        std::unique_lock<std::mutex> lock(w.mutex);
        for (;;) {
            w.wake.wait(lock, [&] { return w.stop || !w.queue.empty(); });
            if (w.stop) return;
            w.inFlight = std::move(w.queue.front());
            w.queue.pop_front();
            // Decoded without the lock, so the main thread can go on queueing. Reading inFlight
            // here is sound because only this thread writes it.
            lock.unlock();
            std::unique_ptr<DecodedPicture> picture = renderer_.decodePicture(w.inFlight);
            lock.lock();
            // Moved to done and cleared under one lock, so fromAhead never finds the picture in
            // neither place. The explicit clear is needed, as a moved-from string has no
            // guaranteed value.
            w.done.emplace_back(std::move(w.inFlight), std::move(picture));
            w.inFlight.clear();
            w.finished.notify_all();
        }
    });
}

void TextureCache::setDecodeAheadPlan(std::map<std::string, std::vector<std::string>> plan) {
    plan_ = std::move(plan);
}

void TextureCache::sceneEntered(const std::string& sceneClass) {
    if (ahead_->mode == DecodeAhead::Off) return;
    wanted_.clear();
    if (auto it = plan_.find(sceneClass); it != plan_.end()) queueAhead(it->second, true);
}

void TextureCache::decodeAhead(const std::vector<std::string>& paths) { queueAhead(paths, false); }

void TextureCache::queueAhead(const std::vector<std::string>& paths, bool planned) {
    Ahead& a = *ahead_;
    if (a.mode == DecodeAhead::Off) return;
    forgetNamesIfPathsChanged();
    bool queued = false;
    for (const std::string& path : paths) {
        if (missing_.count(path)) continue;
        const std::string full = files_.fullPathForFilename(path);  // warns once when missing
        if (full.empty()) {
            missing_.insert(path);
            continue;
        }
        // Marked before the skip below, so that a picture already in the let-go list is spared by
        // trimLetGo too.
        if (planned) wanted_.insert(full);
        if (cache_.count(full) || letGoIndex_.count(full) || failed_.count(full)) continue;
        // Refused with its reason now, and not again when a scene asks.
        if (!pictureSizeAcceptable(full)) {
            failed_.insert(full);
            continue;
        }
        std::lock_guard<std::mutex> lock(a.mutex);
        if (a.knows(full)) continue;
        a.queue.push_back(full);
        queued = true;
    }
    if (queued && a.mode == DecodeAhead::Thread) a.wake.notify_one();
}

// Puts the texture at the newest end of the let-go list, from where addImage takes it back. It is
// dropped if it exceeds the whole budget or if the path was loaded meanwhile.
void TextureCache::keepAhead(const std::string& full, TexturePtr tex) {
    const size_t bytes = bytesOf(*tex);
    if (bytes > letGoBudget_ || cache_.count(full) || letGoIndex_.count(full)) return;
    letGoBytes_ += bytes;
    letGo_.emplace_front(full, std::move(tex));
    letGoIndex_[full] = letGo_.begin();
    trimLetGo();
}

void TextureCache::frameStep() {
    Ahead& a = *ahead_;
    if (a.mode != DecodeAhead::Thread) return;
    std::pair<std::string, std::unique_ptr<DecodedPicture>> next;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        if (a.done.empty()) return;
        next = std::move(a.done.front());
        a.done.pop_front();
    }
    if (!next.second) return;  // a bad file: addImage finds out, and says so, when a scene asks
    if (TexturePtr tex = renderer_.textureFromDecoded(std::move(next.second), next.first))
        keepAhead(next.first, std::move(tex));
}

// Decodes one queued picture on the caller's thread, without a lock since this mode has no worker.
// True means a path was taken off the queue, even if it failed to decode; false means there was
// nothing to do.
bool TextureCache::decodeAheadSlice() {
    Ahead& a = *ahead_;
    if (a.mode != DecodeAhead::Slices || a.queue.empty()) return false;
    const std::string full = std::move(a.queue.front());
    a.queue.pop_front();
    if (std::unique_ptr<DecodedPicture> picture = renderer_.decodePicture(full))
        if (TexturePtr tex = renderer_.textureFromDecoded(std::move(picture), full)) keepAhead(full, std::move(tex));
    return true;
}

size_t TextureCache::decodeAheadPending() const {
    const Ahead& a = *ahead_;
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.queue.size() + a.done.size() + (a.inFlight.empty() ? 0 : 1);
}

// Null tells addImage to load the file itself: decoding ahead is off, the path is unknown or still
// queued, or its decode failed.
TexturePtr TextureCache::fromAhead(const std::string& full) {
    Ahead& a = *ahead_;
    if (a.mode == DecodeAhead::Off) return nullptr;
    std::unique_ptr<DecodedPicture> picture;
    {
        std::unique_lock<std::mutex> lock(a.mutex);
        // Not started: decoded here and now, as if never asked for.
        if (auto q = std::find(a.queue.begin(), a.queue.end(), full); q != a.queue.end()) {
            a.queue.erase(q);
            return nullptr;
        }
        // Under way: what is left of it costs less than starting again.
        a.finished.wait(lock, [&] { return a.inFlight != full; });
        auto d = std::find_if(a.done.begin(), a.done.end(), [&](const auto& e) { return e.first == full; });
        if (d == a.done.end()) return nullptr;
        picture = std::move(d->second);
        a.done.erase(d);
    }
    return picture ? renderer_.textureFromDecoded(std::move(picture), full) : nullptr;
}

// cache_, letGo_ and failed_ are keyed by full path and stay valid; only what was derived from a
// name is dropped.
void TextureCache::forgetNamesIfPathsChanged() {
    if (pathsVersion_ == files_.searchPathsVersion()) return;
    // Other search paths may resolve the same name to another file.
    names_.clear();
    missing_.clear();
    pathsVersion_ = files_.searchPathsVersion();
}

// A failure is remembered, in missing_ by name or in failed_ by full path, so a repeated request
// returns null without decoding or warning again.
TexturePtr TextureCache::addImage(const std::string& path) {
    forgetNamesIfPathsChanged();
    // Scenes ask for the same names again and again: answer those before
    // searching the folders, which costs a stat() a folder.
    if (auto n = names_.find(path); n != names_.end()) {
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
    names_[path] = full;
    if (auto it = cache_.find(full); it != cache_.end()) return it->second;
    if (TexturePtr back = takeBack(full)) return back;
    // A file that would not decode is not tried again every frame.
    if (failed_.count(full)) return nullptr;
    // A few hundred bytes may claim a picture of gigabytes: refused before decoding.
    if (!pictureSizeAcceptable(full)) {
        failed_.insert(full);
        return nullptr;
    }
    TexturePtr tex = fromAhead(full);
    if (!tex) tex = renderer_.loadTexture(full);
    if (!tex) {
        failed_.insert(full);
        logWarning("cannot decode picture: %s", full.c_str());
        return nullptr;
    }
    // The cache's own reference is the one that removeUnusedTextures expects when it tests for a
    // count of 1.
    cache_.emplace(full, tex);
    return tex;
}

// Only looks: it neither loads nor takes back, so a texture in the let-go list yields null. Being
// const, it cannot clear outdated names, and searches the folders instead.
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
    // Density 1 stands for the picture itself, so null tells the caller to keep drawing that one.
    // A variant goes through addImage and is cached like other pictures.
    const int density = chooseDensity(pixelsPerPoint, known->second);
    return density == 1 ? nullptr : addImage(densityVariantPath(full, density));
}

TexturePtr TextureCache::takeBack(const std::string& full) {
    auto it = letGoIndex_.find(full);
    if (it == letGoIndex_.end()) return nullptr;
    TexturePtr tex = std::move(it->second->second);
    letGoBytes_ -= bytesOf(*tex);
    // The list node goes first, since its iterator is stored in the index entry erased next.
    letGo_.erase(it->second);
    letGoIndex_.erase(it);
    cache_.emplace(full, tex);
    return tex;
}

void TextureCache::trimLetGo() {
    // The oldest go first, but what the running scene's plan waits for goes
    // last: let go before the scene that shows it, it would be decoded in
    // that scene's first frame.
    for (bool spareWanted : {true, false}) {
        // Walks from oldest to newest. With a budget of 100 and three textures of 40, the oldest
        // of them wanted, the first pass skips it and erases the next, reaching 80; the second
        // pass then has nothing to do.
        for (auto it = letGo_.end(); letGoBytes_ > letGoBudget_ && it != letGo_.begin();) {
            --it;
            if (spareWanted && wanted_.count(it->first)) continue;
            letGoBytes_ -= bytesOf(*it->second);
            letGoIndex_.erase(it->first);
            it = letGo_.erase(it);
        }
    }
}

void TextureCache::setLetGoBudget(size_t bytes) {
    letGoBudget_ = bytes;
    trimLetGo();
}

size_t TextureCache::removeUnusedTextures() {
    size_t removed = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.use_count() == 1) {
            // One larger than the whole budget would only push the others out.
            if (const size_t bytes = bytesOf(*it->second); bytes <= letGoBudget_) {
                letGoBytes_ += bytes;
                letGo_.emplace_front(it->first, std::move(it->second));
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
    // Names whose path is gone everywhere are dropped, so they do not pile up. A failed path keeps
    // its name, which lets addImage refuse it without a search.
    for (auto it = names_.begin(); it != names_.end();) {
        if (!cache_.count(it->second) && !letGoIndex_.count(it->second) && !failed_.count(it->second))
            it = names_.erase(it);
        else
            ++it;
    }
    return removed;
}

// Textures still held elsewhere live on, but the cache no longer knows them. The budget, plan and
// mode are kept.
void TextureCache::removeAllTextures() {
    {
        std::lock_guard<std::mutex> lock(ahead_->mutex);
        ahead_->queue.clear();
        ahead_->done.clear();
    }
    cache_.clear();
    letGo_.clear();
    letGoIndex_.clear();
    letGoBytes_ = 0;
    failed_.clear();
    names_.clear();
    missing_.clear();
    densities_.clear();
    wanted_.clear();
}

// Counts the cache alone; the let-go list is accounted for in letGoBytes_.
size_t TextureCache::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& [full, tex] : cache_) bytes += bytesOf(*tex);
    return bytes;
}

}  // namespace engine
