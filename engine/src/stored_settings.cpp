#include "engine/stored_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

// lstat does not follow links, so a link whose target is gone still counts as existing and its
// name is not taken for a free one.
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

StoredSettings::StoredSettings(std::string filePath, Trace& trace)
    : path_(std::move(filePath)), trace_(trace) {
    if (path_.empty()) return;
    FileUtils::removeTemporaryLeftovers(path_);
    FileUtils::removeTemporaryLeftovers(lastGoodPath());
    load();
}

StoredSettings::~StoredSettings() { flush(); }

std::string StoredSettings::lastGoodPath() const { return path_ + ".last-good"; }

bool StoredSettings::parse(const std::string& text, ValueMap& out, std::string& error) {
    const PlistResult parsed = parsePlist(text);
    if (!parsed) {
        error = parsed.error;
        return false;
    }
    if (parsed.value->type() != Value::Type::Dict) {
        error = "no dict at its root";
        return false;
    }
    out = parsed.value->asDict();
    return true;
}

void StoredSettings::load() {
    // A fresh installation has no file yet: defaults, nothing to report.
    // A temporary file left by a crash before its rename is never looked at.
    if (!pathExists(path_)) return;
    std::string why;
    const auto contents = FileUtils::readFile(path_, &why);
    if (!contents) {
        // It may well hold a child's progress (a permission gone wrong, a
        // disk that comes back): left exactly as it is, never written over.
        logWarning("stored settings %s cannot be read (%s); running on defaults, the file is left alone and "
                   "nothing is saved",
                   path_.c_str(), why.c_str());
        cannotSave(false);
        return;
    }
    std::string error;
    if (parse(*contents, values_, error)) {
        fileIsGood_ = true;
        lastWritten_ = *contents;
        return;
    }
    logWarning("stored settings %s are corrupt (%s)", path_.c_str(), error.c_str());
    if (!moveAside(&*contents)) return;
    restoreLastGood();
}

// The copy the writer kept at its last replacement; defaults when there is none to trust.
void StoredSettings::restoreLastGood() {
    const std::string good = lastGoodPath();
    if (!pathExists(good)) {
        logWarning("stored settings: no last good copy; using defaults");
        return;
    }
    std::string why, error;
    const auto text = FileUtils::readFile(good, &why);
    ValueMap restored;
    if (!text || !parse(*text, restored, error)) {
        logWarning("stored settings: the last good copy %s is unusable (%s); using defaults", good.c_str(),
                   text ? error.c_str() : why.c_str());
        return;
    }
    values_ = std::move(restored);
    lastWritten_ = *text;
    logWarning("stored settings restored from the last good copy %s", good.c_str());
    if (FileUtils::writeFileAtomically(path_, *text))
        fileIsGood_ = true;
    else
        dirty_ = true;  // the next commit tries again
}

// The bad file is kept for whoever looks into it later; the next write would
// otherwise replace it and the evidence with it.
bool StoredSettings::moveAside(const std::string* contents) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path_ + ".bad-" + std::to_string(n);
        if (!pathExists(aside)) break;
    }
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        logWarning("bad stored settings kept as %s", aside.c_str());
        return true;
    }
    if (contents && FileUtils::writeFileAtomically(aside, *contents)) {
        logWarning("bad stored settings copied to %s", aside.c_str());
        return true;
    }
    logWarning("bad stored settings %s cannot be kept aside; changes will not be saved", path_.c_str());
    cannotSave(false);
    return false;
}

void StoredSettings::cannotSave(bool afterWrite) {
    if (afterWrite) {
        saveFailed_ = true;
    } else {
        persist_ = false;
    }
    if (!saveProblemTold_ && onSaveProblem_) {
        saveProblemTold_ = true;
        onSaveProblem_();
    }
}

void StoredSettings::setOnSaveProblem(std::function<void()> callback) {
    onSaveProblem_ = std::move(callback);
    saveProblemTold_ = !canSave() && onSaveProblem_;
    if (saveProblemTold_) onSaveProblem_();
}

// The writer's moment to keep the file it is about to replace: that file was
// read whole or written by us, so it is good. A hard link costs no copy.
void StoredSettings::keepLastGood() {
    if (!fileIsGood_) return;
    const std::string good = lastGoodPath();
    const std::string tmp = FileUtils::temporaryPrefixFor(good) + std::to_string(::getpid()) + "-link";
    ::unlink(tmp.c_str());
    if (::link(path_.c_str(), tmp.c_str()) == 0) {
        if (std::rename(tmp.c_str(), good.c_str()) == 0) return;
        ::unlink(tmp.c_str());
    }
    // No hard links here (some file systems): the bytes themselves.
    if (!lastWritten_.empty()) FileUtils::writeFileAtomically(good, lastWritten_);
}

// Stored integers have 64 bits. One that does not fit an int, such as 3000000000, gives the
// default instead of a wrapped number.
int StoredSettings::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type() != Value::Type::Integer) return defaultValue;
    const int64_t v = it->second.asInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

bool StoredSettings::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type() != Value::Type::Bool) return defaultValue;
    return it->second.asBool();
}

// An Integer entry is not converted: a key stored as the integer 2 gives the default here.
double StoredSettings::getDoubleForKey(const std::string& key, double defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type() != Value::Type::Real) return defaultValue;
    return it->second.asDouble();
}

std::string StoredSettings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type() != Value::Type::String) return defaultValue;
    return it->second.asString();
}

void StoredSettings::setIntegerForKey(const std::string& key, int value) {
    store(key, Value(value), "int", int64_t{value});
}

void StoredSettings::setBoolForKey(const std::string& key, bool value) {
    store(key, Value(value), "bool", value);
}

void StoredSettings::setDoubleForKey(const std::string& key, double value) {
    store(key, Value(value), "double", value);
}

void StoredSettings::setStringForKey(const std::string& key, const std::string& value) {
    store(key, Value(value), "string", value);
}

void StoredSettings::store(const std::string& key, Value v, const char* type, TraceValue shown) {
    values_[key] = std::move(v);
    // dirty_ means the file lacks something and lasts until a write succeeds; changed_ means a
    // value was set since the last attempt. Setting an equal value raises both as well.
    dirty_ = true;
    changed_ = true;
    trace_.emit("store", {{"key", key}, {"type", std::string(type)}, {"value", std::move(shown)}});
}

void StoredSettings::endFrame() {
    // A write that failed is tried again with the next change (or an explicit
    // flush), not on every frame with a warning each time.
    if (changed_) flush();
}

bool StoredSettings::flush() {
    changed_ = false;
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!persist_) return false;
    const std::string dir = FileUtils::directoryOf(path_);
    if (!FileUtils::createDirectories(dir)) logWarning("cannot create the settings folder %s", dir.c_str());
    std::string text = writePlist(Value(values_));
    keepLastGood();
    if (!FileUtils::writeFileAtomically(path_, text)) {
        cannotSave(true);
        return false;
    }
    lastWritten_ = std::move(text);
    fileIsGood_ = true;
    saveFailed_ = false;
    dirty_ = false;
    return true;
}

}  // namespace engine
