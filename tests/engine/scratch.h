// Helpers for the engine's file-level tests: a scratch folder removed
// afterwards, and a capture of the warning lines written meanwhile.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace lmtest {

// Owns one temporary folder and deletes it with everything inside when it goes out of scope.
// Copying is disabled because two owners would both remove the same folder.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        std::string tmpl = std::filesystem::temp_directory_path(ec).string() + "/lm-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer. If
        // it fails, path_ stays empty and the destructor removes nothing.
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchDir() {
        if (!path_.empty()) removeTree(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `data` to `name` (folders made as needed); returns the full path.
    std::string put(const std::string& name, const std::string& data) const {
        const std::string full = file(name);
        engine::FileUtils::createDirectories(engine::FileUtils::directoryOf(full));
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
        return full;
    }
    static bool exists(const std::string& full) {
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link counts as existing even when its
        // target does not.
        return ::lstat(full.c_str(), &st) == 0;
    }
    // Names in the folder, sorted.
    std::vector<std::string> list() const { return listOf(path_); }
    static std::vector<std::string> listOf(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (auto* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            ::closedir(d);
        }
        // readdir returns entries in no fixed order; sorting lets tests compare against a literal
        // list. A folder that cannot be opened gives an empty list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void removeTree(const std::string& p) {
        struct stat st {};
        // lstat rather than stat: a link to a folder is unlinked like a file and never entered, so
        // nothing outside the scratch folder is deleted. Contents go first because rmdir only
        // removes an empty folder.
        if (::lstat(p.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = ::opendir(p.c_str())) {
                while (auto* e = ::readdir(d)) {
                    const std::string n = e->d_name;
                    // Without this test the recursion would enter the folder itself again and also
                    // climb into its parent.
                    if (n != "." && n != "..") removeTree(p + "/" + n);
                }
                ::closedir(d);
            }
            ::rmdir(p.c_str());
        } else {
            ::unlink(p.c_str());
        }
    }
    std::string path_;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        // The list is shared by all captures, so lines of an earlier one are dropped before the
        // writer is installed. Only one capture should live at a time.
        lines().clear();
        engine::setLogWriter(&collect);
    }
    // From here on lines go to stderr, whichever writer was set before the capture.
    ~LogCapture() { engine::setLogWriter(&toStderr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A reference to the live list: it grows with later log lines, and the next capture clears it.
    const std::vector<std::string>& all() const { return lines(); }
    std::vector<std::string> warnings() const {
        std::vector<std::string> w;
        for (const auto& l : lines())
            if (l.rfind("warning: ", 0) == 0) w.push_back(l);
        return w;
    }

private:
    // The log writer is a plain function that receives only the line, without an object, so the
    // storage has to be static.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void collect(const char* line) { lines().push_back(line); }
    static void toStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }
};

}  // namespace lmtest
