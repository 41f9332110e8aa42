// Finds the resource tree of a desktop executable and names the first file
// a launch needs that the tree lacks.
// Limitations: paths are compared after std::filesystem's weakly_canonical;
// the executable's path comes from /proc/self/exe (Linux only).
// Dependencies: the standard library.
#include "desktop/resource_root.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Symlinks and ".." folded, so that paths compare as folders, not spellings.
fs::path canonicalOr(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

}  // namespace

std::string executablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

ResourceRoot findResourceRoot(const ResourceSearch& s) {
    if (!s.flag.empty()) {
        if (isDir(s.flag)) return {s.flag, ""};
        return {"", "the resource folder " + s.flag + " given with --resources does not exist"};
    }
    std::string looked;
    if (!s.executable.empty()) {
        const fs::path exeDir = canonicalOr(fs::path(s.executable).parent_path());
        const fs::path installed = (exeDir.parent_path() / "share" / s.appName).lexically_normal();
        if (isDir(installed)) return {installed.string(), ""};
        looked = installed.string();
        if (!s.buildOutputDir.empty() && !s.buildResources.empty() &&
            exeDir == canonicalOr(s.buildOutputDir)) {
            if (isDir(s.buildResources)) return {s.buildResources, ""};
            looked += " and " + s.buildResources;
        }
    }
    if (looked.empty()) return {"", "no resource tree found (the executable's own folder is unknown); give one with --resources DIR"};
    return {"", "no resource tree found at " + looked + "; give one with --resources DIR"};
}

std::string firstMissingResource(const std::string& root, const std::vector<std::string>& required) {
    for (const std::string& rel : required) {
        const fs::path p = fs::path(root) / rel;
        std::error_code ec;
        if (!fs::is_regular_file(p, ec) || access(p.c_str(), R_OK) != 0) return rel;
    }
    return "";
}

}  // namespace engine
