/*
 * Stores voice takes for the letters and their marks, and gives out their files in place of the
 * packaged sounds. keep() and adopt() queue their writing for one worker thread, or run it at once
 * where there are no threads or time is counted in frames. Jobs leave their results in done_ and
 * failed_; poll(), which get() calls every time, moves them into index_ and rewrites the index
 * file. mutex_ guards the queue, the results and the busy_ and stopping_ flags, while index_ and
 * pending_ are used without it and belong to the calling thread.
 */
#include "shell/RecordedVoices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "engine/engine.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "learn/LearnCommon.h"
#include "shell/HijaiyahTables.h"

namespace {

constexpr const char* kEnabledKey = "suara_rekaman";
constexpr const char* kIndex = "index.tsv";

struct Global {
    std::unique_ptr<RecordedVoices> store;
    std::unique_ptr<TakeEncoder> encoder = std::make_unique<WavTakeEncoder>();
};
Global& global() {
    static Global g;
    return g;
}

// Empty without an engine or a settings path, and with an empty folder no take is kept or loaded.
// Otherwise the folder lies beside the settings file: data/settings gives data/voices, a bare file
// name ./voices.
std::string folderForEngine() {
    if (!engine::Engine::exists()) return {};
    const std::string settings = engine::Engine::get().settings().filePath();
    if (settings.empty()) return {};
    const auto slash = settings.rfind('/');
    return (slash == std::string::npos ? std::string(".") : settings.substr(0, slash)) + "/voices";
}

// The browser keeps the data folder in IndexedDB: it copies it after the frame.
void noteWritten() {
    if (engine::Engine::exists()) engine::Engine::get().noteDataWritten();
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The mark's name for the item key and its on-card texts.
struct Mark {
    const char* name;
    const tables::SyllableTable* text;
};
// The names are the first part of the item keys and so of the takes' paths; after changing one,
// load() skips the takes stored under the old name.
constexpr Mark kMarks[] = {
    {"Fathah", &tables::text_fathah},         {"Kasrah", &tables::text_kasrah},
    {"Dummah", &tables::text_dummah},         {"Fathatain", &tables::text_fathatain},
    {"Kasratain", &tables::text_kasratain},   {"Dummatain", &tables::text_dummatain},
};

}  // namespace

const std::vector<VoiceItem>& RecordedVoices::items() {
    // Built once and then constant, so the pointers that item() hands out stay valid. Letters
    // count from 1 in the keys and from 0 in the tables: hijaiyah/1 takes letterNames[0].
    static const std::vector<VoiceItem> all = [] {
        std::vector<VoiceItem> v;
        for (int n = 1; n <= tables::kLetterCount; ++n)
            v.push_back({"hijaiyah/" + std::to_string(n), n, "", learn::letterNames[static_cast<size_t>(n - 1)]});
        for (const Mark& m : kMarks)
            for (int n = 1; n <= tables::kLetterCount; ++n)
                v.push_back({std::string(m.name) + "/" + std::to_string(n), n, m.name,
                             (*m.text)[static_cast<size_t>(n - 1)]});
        return v;
    }();
    return all;
}

const VoiceItem* RecordedVoices::item(const std::string& key) {
    for (const VoiceItem& i : items())
        if (i.key == key) return &i;
    return nullptr;
}

RecordedVoices& RecordedVoices::get() {
    auto& g = global();
    const std::string folder = folderForEngine();
    if (!g.store || g.store->folder_ != folder) {
        // The old store goes first: its destructor joins the worker, so its queued jobs have run
        // before the new one reads its folder.
        g.store.reset();
        g.store.reset(new RecordedVoices(folder));
    }
    g.store->poll();
    return *g.store;
}

void RecordedVoices::setEncoder(std::unique_ptr<TakeEncoder> encoder) {
    auto& g = global();
    // Queued jobs hold a plain pointer to the encoder, so they must finish before it is replaced.
    if (g.store) g.store->flush();
    g.encoder = encoder ? std::move(encoder) : std::make_unique<WavTakeEncoder>();
}

void RecordedVoices::resetForTesting() {
    global().store.reset();
}

RecordedVoices::RecordedVoices(std::string folder) : folder_(std::move(folder)) {
    load();
}

RecordedVoices::~RecordedVoices() {
    dropReview();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Without threads the jobs have run already; with them the worker has emptied the queue.
}

void RecordedVoices::load() {
    index_.clear();
    if (folder_.empty()) return;
    std::string why;
    const auto text = engine::FileUtils::readFile(folder_ + "/" + kIndex, &why);
    if (!text) return;  // no voices recorded yet
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string key, format, file, loud, secs, at;
        if (!std::getline(row, key, '\t') || !std::getline(row, format, '\t') || !std::getline(row, file, '\t') ||
            !std::getline(row, loud, '\t') || !std::getline(row, secs, '\t') || !std::getline(row, at, '\t'))
            continue;
        if (!item(key) || !engine::FileUtils::staysInsideResources(file)) continue;
        if (!isRegularFile(folder_ + "/" + file)) {
            engine::logWarning("voices: the take of %s is missing (%s); its synthetic voice plays", key.c_str(),
                               file.c_str());
            continue;
        }
        Info info;
        info.format = format;
        info.file = file;
        info.loudness = std::atof(loud.c_str());
        info.seconds = std::atof(secs.c_str());
        info.recordedAt = std::atoll(at.c_str());
        index_[key] = info;
    }
}

std::string RecordedVoices::indexText() const {
    std::ostringstream out;
    out << "# key\tformat\tfile\tloudness\tseconds\trecorded\n";
    // The same fields in the same order as load() reads them; the heading above starts with # so
    // that load() skips it.
    for (const auto& [key, i] : index_) {
        char num[64];
        std::snprintf(num, sizeof num, "%.2f\t%.3f", i.loudness, i.seconds);
        out << key << '\t' << i.format << '\t' << i.file << '\t' << num << '\t' << i.recordedAt << '\n';
    }
    return out.str();
}

bool RecordedVoices::enabled() {
    return !engine::Engine::exists() || engine::Engine::get().settings().getBoolForKey(kEnabledKey, true);
}

void RecordedVoices::setEnabled(bool on) {
    engine::Engine::get().settings().setBoolForKey(kEnabledKey, on);
}

std::string RecordedVoices::soundFor(const std::string& path) {
    // 11 is the 6 characters of sound/, the 4 of .mp3 and at least one between. From
    // sound/Fathah/3.mp3 the key cut out below is 18 - 10 = 8 characters long, Fathah/3.
    if (index_.empty() || path.size() < 11 || path.compare(0, 6, "sound/") != 0 ||
        path.compare(path.size() - 4, 4, ".mp3") != 0)
        return path;
    const auto it = index_.find(path.substr(6, path.size() - 10));
    if (it == index_.end() || !enabled()) return path;
    listFolder();
    return it->second.file;
}

void RecordedVoices::listFolder() {
    // Found through the voices folder at the end of the search paths: the
    // trace names a take as it names every sound, by its relative path.
    auto& files = engine::Engine::get().files();
    // soundFor() comes here for each recorded sound it gives out, so the folder is added only if
    // it is not listed yet.
    for (const auto& p : files.searchPaths())
        if (p == folder_) return;
    files.addSearchPath(folder_);
}

std::string RecordedVoices::writeReview(const std::vector<float>& samples, int sampleRate) {
    dropReview();
    if (folder_.empty() || !engine::FileUtils::createDirectories(folder_)) return {};
    // The number grows with each review, so one store does not use a name twice.
    const std::string name = "review-" + std::to_string(++reviews_) + ".wav";
    const std::string bytes = voicetake::encodeWav16(samples, sampleRate);
    std::string why;
    const int fd = engine::FileUtils::openRegularFile(folder_ + "/" + name, O_WRONLY | O_CREAT | O_TRUNC, &why);
    if (fd < 0) {
        engine::logWarning("voices: the take cannot be played back: %s", why.c_str());
        return {};
    }
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    noteWritten();
    if (!ok) return {};
    review_ = name;
    listFolder();
    return name;
}

void RecordedVoices::dropReview() {
    if (review_.empty()) return;
    ::unlink((folder_ + "/" + review_).c_str());
    review_.clear();
    noteWritten();
}

bool RecordedVoices::has(const std::string& key) {
    return index_.count(key) != 0;
}

int RecordedVoices::count() {
    return static_cast<int>(index_.size());
}

int RecordedVoices::countWithPending() {
    int n = count();
    // A new take of an item already in the index does not count again: 10 stored and 2 pending,
    // one of them a repeat, make 11.
    for (const auto& [key, times] : pending_)
        if (!index_.count(key)) ++n;
    return n;
}

std::string RecordedVoices::fileOf(const std::string& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? std::string() : folder_ + "/" + it->second.file;
}

std::map<std::string, RecordedVoices::Info> RecordedVoices::stored() {
    return index_;
}

void RecordedVoices::enqueue(std::function<void()> job) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    job();  // no threads in this build: a take's encoding is a few milliseconds
#else
    // Fixed-step runs keep time by frames, not by the clock: a worker would
    // finish at a different frame on every machine.
    if (engine::Engine::exists() && engine::Engine::get().director().fixedStep()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // busy_ is raised under the same lock as the push, so a flush() right after it waits for
        // this job.
        jobs_.push_back(std::move(job));
        busy_ = true;
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
#endif
}

void RecordedVoices::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Stopping alone does not end the loop: the queue is emptied first, so takes accepted by
        // keep() are still worked off.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with nothing left to write
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked during the job, because jobs lock mutex_ themselves to leave their result, and
        // so that more can be queued meanwhile.
        lock.unlock();
        job();
        lock.lock();
        // busy_ falls only after the last job has run, not when it is taken from the queue;
        // flush() relies on that.
        if (jobs_.empty()) {
            busy_ = false;
            idle_.notify_all();
        }
    }
}

// True means queued, not written: a failed write shows up later, in poll().
bool RecordedVoices::keep(const std::string& key, const voicetake::Take& take) {
    const VoiceItem* it = item(key);
    if (!it || take.verdict != voicetake::Verdict::Kept || take.samples.empty()) return false;
    if (folder_.empty()) {
        engine::logWarning("voices: no data folder; the take of %s is not kept", key.c_str());
        return false;
    }
    const TakeEncoder* encoder = global().encoder.get();
    Info info;
    info.format = encoder->format();
    info.file = "sound/" + key + "." + encoder->extension();
    info.loudness = take.loudness;
    info.seconds = static_cast<double>(take.samples.size()) / take.sampleRate;
    info.recordedAt = static_cast<long long>(std::time(nullptr));
    const std::string folder = folder_;
    // The job may outlive `take`, so it gets its own samples; behind a shared pointer, copying the
    // job does not copy them again.
    auto samples = std::make_shared<std::vector<float>>(take.samples);
    const int rate = take.sampleRate;
    // A count, not a flag: the same item may be recorded again before its first take is written.
    ++pending_[key];
    enqueue([this, encoder, info, folder, key, samples, rate] {
        const auto bytes = encoder->encode(*samples, rate);
        const std::string full = folder + "/" + info.file;
        const bool ok = bytes && engine::FileUtils::createDirectories(engine::FileUtils::directoryOf(full)) &&
                        engine::FileUtils::writeFileAtomically(full, *bytes);
        // Only the result lists are touched here; index_ has no lock and is left to poll().
        std::lock_guard<std::mutex> lock(mutex_);
        if (ok) done_.emplace_back(key, info);
        else failed_.push_back(key);
    });
    return true;
}

// Stores takes that are already encoded: the bytes are written as they are, in one job for the
// whole map. The caller gets no result; as with keep(), poll() collects what was written and what
// failed.
void RecordedVoices::adopt(const std::map<std::string, std::pair<Info, std::string>>& takes) {
    if (folder_.empty() || takes.empty()) return;
    const std::string folder = folder_;
    auto copy = std::make_shared<std::map<std::string, std::pair<Info, std::string>>>(takes);
    for (const auto& [key, take] : takes) ++pending_[key];
    enqueue([this, folder, copy] {
        for (const auto& [key, take] : *copy) {
            const std::string full = folder + "/" + take.first.file;
            const bool ok = engine::FileUtils::createDirectories(engine::FileUtils::directoryOf(full)) &&
                            engine::FileUtils::writeFileAtomically(full, take.second);
            // Locked for each take, not for the whole loop, so poll() need not wait for the
            // remaining writes.
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) done_.emplace_back(key, take.first);
            else failed_.push_back(key);
        }
    });
}

void RecordedVoices::poll() {
    std::vector<std::pair<std::string, Info>> done;
    std::vector<std::string> failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock and handled after it, so the worker is not held up by the
        // file work below.
        done.swap(done_);
        failed.swap(failed_);
    }
    auto settle = [this](const std::string& key) {
        auto it = pending_.find(key);
        // The key stays pending until its last queued take is settled: two takes need two calls.
        if (it != pending_.end() && --it->second <= 0) pending_.erase(it);
    };
    for (const auto& key : failed) {
        settle(key);
        engine::logWarning("voices: the take of %s could not be written", key.c_str());
    }
    for (const auto& d : done) settle(d.first);
    if (done.empty()) return;
    // Goes in the order the jobs finished, so of two takes of one item the later ends up in the
    // index.
    for (auto& [key, info] : done) {
        // A take of another format leaves its old file behind: remove it.
        const auto old = index_.find(key);
        if (old != index_.end() && old->second.file != info.file) ::unlink((folder_ + "/" + old->second.file).c_str());
        index_[key] = info;
    }
    // The index is a few kilobytes: written here, after the takes it names.
    if (!engine::FileUtils::writeFileAtomically(folder_ + "/" + kIndex, indexText()))
        engine::logWarning("voices: the list of recorded voices could not be written");
    noteWritten();
}

void RecordedVoices::flush() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Jobs run in place do not raise busy_, so there is nothing to wait for then.
        idle_.wait(lock, [this] { return !busy_; });
    }
    poll();
}

bool RecordedVoices::removeAll() {
    // A take still queued would otherwise be written after the deletion, and index_ has to name
    // the finished ones for the loop to find them.
    flush();
    bool ok = true;
    // One failure does not stop the rest; it only turns the result false.
    for (const auto& [key, info] : index_)
        if (::unlink((folder_ + "/" + info.file).c_str()) != 0) ok = false;
    index_.clear();
    if (!folder_.empty() && !engine::FileUtils::writeFileAtomically(folder_ + "/" + kIndex, indexText())) ok = false;
    noteWritten();
    return ok;
}
