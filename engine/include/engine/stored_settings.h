// Stored settings: integer, boolean and double values by text key, kept in
// one property-list file that survives crashes (atomic replace on every
// write). An unreadable or corrupt file gives the defaults and a warning; the
// bad file is moved aside (".bad-<n>"), never overwritten in place.
#pragma once

#include <string>

#include "engine/plist.h"
#include "engine/trace.h"

namespace engine {

class StoredSettings {
public:
    // `filePath` "" keeps everything in memory (nothing persists). The folder
    // is created on the first write if missing.
    StoredSettings(std::string filePath, Trace& trace);

    // Absent keys, and values stored with another type, read as the default.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    // Each writes the whole file at once and emits a "store" trace event.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setDoubleForKey(const std::string& key, double value);

    // Writes are persisted at once; this only retries a write that failed.
    bool flush();
    const std::string& filePath() const { return path_; }

private:
    void load();
    void moveAside(const std::string* contents);
    void store(const std::string& key, Value v, const char* type, TraceValue shown);
    std::string path_;
    Trace& trace_;
    ValueMap values_;
    bool dirty_ = false;
    bool persist_ = true;  // false when a bad file could not be kept aside
};

}  // namespace engine
