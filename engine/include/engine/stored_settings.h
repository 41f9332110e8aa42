// Stored settings: integer, boolean, double and text values by text key, kept in
// one property-list file that survives crashes (atomic replace). The writes
// of one frame are committed together at its end, and each commit keeps the
// file it replaces as "<file>.last-good". A file that cannot be read (no
// permission, not a regular file) is left alone: defaults in memory, nothing
// saved, one warning. A corrupt one is moved aside (".bad-<n>", never
// overwritten in place) and the last good copy takes its place.
#pragma once

#include <functional>
#include <string>

#include "engine/plist.h"
#include "engine/trace.h"

namespace engine {

class StoredSettings {
public:
    // `filePath` "" keeps everything in memory (nothing persists). The folder
    // is created on the first write if missing.
    StoredSettings(std::string filePath, Trace& trace);
    ~StoredSettings();  // commits what is not yet on disk
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // Absent keys, and values stored with another type, read as the default.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    // Each changes the value at once and emits a "store" trace event; the
    // file follows at the end of the frame (endFrame) or on flush.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Commits every change since the last commit in one atomic replacement;
    // true when nothing is left unsaved. Called on background and at exit.
    bool flush();
    // The frame loop's end: commits the frame's changes, if any.
    void endFrame();
    bool hasUnsavedChanges() const { return dirty_; }
    const std::string& filePath() const { return path_; }
    std::string lastGoodPath() const;
    // False while what is changed cannot reach the disk: the file is left
    // alone, or the last commit failed (a read-only folder).
    bool canSave() const { return persist_ && !saveFailed_; }
    // Called once, on the main thread, when saving first turns out to be
    // impossible (at once if it already is); a parent is to be told.
    void setOnSaveProblem(std::function<void()> callback);

private:
    void load();
    static bool parse(const std::string& text, ValueMap& out, std::string& error);
    bool moveAside(const std::string* contents);
    void restoreLastGood();
    void keepLastGood();
    void cannotSave(bool afterWrite);
    void store(const std::string& key, Value v, const char* type, TraceValue shown);
    std::string path_;
    Trace& trace_;
    ValueMap values_;
    bool dirty_ = false;    // values_ differs from the file
    bool changed_ = false;  // a write since the last commit attempt
    bool persist_ = true;  // false when the file is left alone (unreadable, or bad and not kept aside)
    bool saveFailed_ = false;  // the last commit failed
    bool fileIsGood_ = false;  // the file at the path is one read whole or written by us
    std::string lastWritten_;
    std::function<void()> onSaveProblem_;
    bool saveProblemTold_ = false;
};

}  // namespace engine
