// Resource lookup through search paths. A missing file gives an empty result
// and one warning line naming it (once per path, not once per frame).
#pragma once

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    // Searched in order; a relative resource path is tried under each.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // Moves on at every change of the search paths, so that a cache of
    // resolved names knows when to start over.
    unsigned searchPathsVersion() const { return searchPathsVersion_; }

    // Full path of an existing resource, or "" (with one warning) when none.
    // An absolute path is returned as it is if the file exists. Only regular
    // files count: a link, FIFO or folder at the name is passed over (and
    // named in the warning).
    std::string fullPathForFilename(const std::string& path);
    // As fullPathForFilename, without the warning.
    std::string findFile(const std::string& path) const;
    bool isFileExist(const std::string& path) const { return !findFile(path).empty(); }

    // Whole contents; nullopt (with one warning) when the file cannot be read.
    std::optional<std::string> getContents(const std::string& path);

    // Whether a resource path read from a data file stays inside the resource
    // tree: relative, with no ".." part (and no NUL). Data files name their
    // pictures and companions through this check, never outside files.
    static bool staysInsideResources(const std::string& path);

    // Reads a regular file by full path; nullopt when it cannot be read,
    // with the reason in `why` (a link, FIFO or folder at the name is refused).
    static std::optional<std::string> readFile(const std::string& fullPath, std::string* why = nullptr);
    // Every file the engine reads or appends is opened here: without
    // following a link at the name, without blocking (a FIFO or a device),
    // and kept only if it is a regular file. The descriptor (close-on-exec,
    // blocking again), or -1 with the reason in `why`.
    static int openRegularFile(const std::string& fullPath, int flags, std::string* why = nullptr,
                               unsigned mode = 0644);
    // The same for reading through stdio; null with the reason in `why`.
    static std::FILE* openRegularStream(const std::string& fullPath, std::string* why = nullptr);
    // "" for a regular file's mode, else what it is ("a FIFO", "a folder", ...).
    static const char* kindOf(unsigned mode);
    // The same for what sits at a name, the name itself never followed;
    // "missing" when nothing is there. For files opened by other libraries.
    static const char* kindAt(const std::string& path);
    // Writes crash-safely: a temporary file in the same folder under a name
    // of its own (created exclusively, never through a link), fsync, rename
    // over the old one, fsync of the folder. False (with a warning) on failure.
    static bool writeFileAtomically(const std::string& fullPath, const std::string& data);
    // Temporary files of `fullPath` are named this prefix + "<pid>-<unique>".
    static std::string temporaryPrefixFor(const std::string& fullPath);
    // Removes temporary files of `fullPath` left by writers no longer running
    // (and the older fixed name "<file>.tmp"); returns how many went.
    static int removeTemporaryLeftovers(const std::string& fullPath);
    // Creates `dir` and its missing parents; true when it exists afterwards.
    static bool createDirectories(const std::string& dir);
    // Folder part of a path ("a/b/c.png" -> "a/b", "c.png" -> "").
    static std::string directoryOf(const std::string& path);

    // Tests only: called after the temporary file is complete and synced,
    // just before the rename, so a test can stop the process there.
    using BeforeRenameHook = void (*)(const std::string& tempPath);
    static void setBeforeRenameHookForTests(BeforeRenameHook hook);

private:
    void warnMissing(const std::string& path);
    std::vector<std::string> searchPaths_;
    unsigned searchPathsVersion_ = 0;
    std::set<std::string> warned_;
};

}  // namespace engine
