// Finding the resource tree of a desktop executable.
// Limitations: Linux desktops (the executable's own path from
// /proc/self/exe); an installed tree is looked for only at
// <prefix>/share/<app> beside <prefix>/bin; the build tree only when the
// executable runs from the build folder it was made in, so an installed copy
// never reads a build tree.
// Dependencies: the standard library.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ResourceSearch {
    std::string flag;            // --resources, "" when not given
    std::string appName;         // names share/<appName>
    std::string executable;      // this process's executable ("" = unknown)
    std::string buildOutputDir;  // folder the build put the executable in
    std::string buildResources;  // the build's own resource tree
};

struct ResourceRoot {
    std::string dir;    // "" = none found
    std::string error;  // one line naming the folder, when dir is ""
};

// The flag when given, else <exe>/../share/<app>, else the build tree (only
// when running from the build output folder).
ResourceRoot findResourceRoot(const ResourceSearch& search);

// The real path of the running executable, "" when the system does not say.
std::string executablePath();

// The first of `required` (paths relative to `root`) that is not a readable
// regular file, "" when all are there.
std::string firstMissingResource(const std::string& root, const std::vector<std::string>& required);

}  // namespace engine
