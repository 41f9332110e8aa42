/*
 * Keeps typed settings in memory and saves them as a plist dict. The constructor loads the file,
 * the setters all go through store(), and flush() writes, called at the end of a frame with
 * changes and by the destructor. A file that cannot be used is moved aside before anything
 * overwrites it; if that fails, persist_ goes off and the settings live in memory only. An empty
 * path also means memory only.
 */
#include "engine/stored_settings.h"

#include <sys/stat.h>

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
    load();
}

StoredSettings::~StoredSettings() { flush(); }

void StoredSettings::load() {
    // A fresh installation has no file yet: defaults, nothing to report.
    // A temporary file left by a crash before its rename is never looked at.
    if (!pathExists(path_)) return;
    // Without contents there is nothing to copy, so moveAside gets null and can only rename.
    const auto contents = FileUtils::readFile(path_);
    if (!contents) {
        logWarning("stored settings %s cannot be read; using defaults", path_.c_str());
        moveAside(nullptr);
        return;
    }
    const PlistResult parsed = parsePlist(*contents);
    if (!parsed) {
        logWarning("stored settings %s are corrupt (%s); using defaults", path_.c_str(),
                   parsed.error.c_str());
        moveAside(&*contents);
        return;
    }
    if (parsed.value->type() != Value::Type::Dict) {
        logWarning("stored settings %s do not hold a dict; using defaults", path_.c_str());
        moveAside(&*contents);
        return;
    }
    values_ = parsed.value->asDict();
}

// The bad file is kept for whoever looks into it later; the next write would
// otherwise replace it and the evidence with it.
void StoredSettings::moveAside(const std::string* contents) {
    std::string aside;
    // Takes the first free number, so earlier bad files survive: with ".bad-1" present the new one
    // becomes ".bad-2".
    for (int n = 1;; ++n) {
        aside = path_ + ".bad-" + std::to_string(n);
        if (!pathExists(aside)) break;
    }
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        logWarning("bad stored settings kept as %s", aside.c_str());
        return;
    }
    // Here the bad file stays at path_, but with its contents copied the next write may replace
    // it.
    if (contents && FileUtils::writeFileAtomically(aside, *contents)) {
        logWarning("bad stored settings copied to %s", aside.c_str());
        return;
    }
    // flush() checks this before it touches the disk, which leaves the bad file in place. Getters
    // and setters go on working in memory.
    persist_ = false;
    logWarning("bad stored settings %s cannot be kept aside; changes will not be saved", path_.c_str());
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

void StoredSettings::setIntegerForKey(const std::string& key, int value) {
    store(key, Value(value), "int", int64_t{value});
}

void StoredSettings::setBoolForKey(const std::string& key, bool value) {
    store(key, Value(value), "bool", value);
}

void StoredSettings::setDoubleForKey(const std::string& key, double value) {
    store(key, Value(value), "double", value);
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
    // Cleared before the outcome is known: after a failed write dirty_ stays set and changed_ does
    // not, so endFrame() waits for the next change while a direct call tries again.
    changed_ = false;
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!persist_) return false;
    const std::string dir = FileUtils::directoryOf(path_);
    // Only a warning, since the write below decides the result.
    if (!FileUtils::createDirectories(dir)) logWarning("cannot create the settings folder %s", dir.c_str());
    if (!FileUtils::writeFileAtomically(path_, writePlist(Value(values_)))) return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
