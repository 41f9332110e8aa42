// Our own property-list file formats (particles, timelines, sprite-frame
// atlases): the check every one of them starts with, and reading a whole
// file with one warning that names it when anything is wrong.
#pragma once

#include <string>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"

namespace engine::detail {

// Whether `root` is a dict whose "format" is `format`; else says why in `error`.
inline bool checkFormat(const Value& root, const char* format, std::string& error) {
    if (root.type() != Value::Type::Dict) {
        error = "the root is not a dict";
        return false;
    }
    if (root["format"].asString() != format) {
        error = std::string("format is not \"") + format + "\"";
        return false;
    }
    return true;
}

// Reads `path` and hands the parsed root to `read(root, error)`. False, with
// one warning "<what> <path>: <problem>", for a bad file; a missing file has
// been warned about by the file lookup.
template <class Read>
bool loadFormatFile(FileUtils& files, const std::string& path, const char* what, Read&& read) {
    const auto text = files.getContents(path);
    if (!text) return false;
    const PlistResult doc = parsePlist(*text);
    std::string error = doc.error;
    if (!doc || !read(*doc.value, error)) {
        logWarning("%s %s: %s", what, path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace engine::detail
