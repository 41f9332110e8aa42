/*
 * Checks how the resource folder is chosen and how its files are verified, on real folders in a
 * scratch directory. Each search gets the flag's folder, the application name, the binary's path,
 * the build output folder and the build's resource tree. A folder given by flag is taken or
 * refused outright; otherwise the binary's place decides between installed and build tree. Failure
 * is an empty folder plus an error naming the path tried.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../engine/scratch.h"
#include "desktop/resource_root.h"

namespace fs = std::filesystem;

namespace {

// <root>/prefix/{bin/app, share/app/}, and a build folder with its own tree.
struct Layout {
    // Must stay first: the paths below are built from it in order of declaration.
    lmtest::ScratchDir dir;
    std::string prefix = dir.path() + "/prefix";
    std::string exe = prefix + "/bin/app";
    std::string installed = prefix + "/share/app";
    std::string buildOut = dir.path() + "/build/app";
    std::string buildExe = buildOut + "/app";
    std::string buildTree = dir.path() + "/build/resources";
    // Leaves `installed` uncreated, so each test decides whether an installed tree exists.
    Layout() {
        fs::create_directories(prefix + "/bin");
        fs::create_directories(buildOut);
        fs::create_directories(buildTree);
        std::ofstream(exe) << "";
        std::ofstream(buildExe) << "";
    }
};

}  // namespace

TEST(ResourceRoot, TheFlagWinsAndMustExist) {
    Layout l;
    fs::create_directories(l.installed);
    // The binary lies outside the build and an installed tree exists, so only the flag can give
    // this answer.
    EXPECT_EQ(engine::findResourceRoot({l.buildTree, "app", l.exe, l.buildOut, l.buildTree}).dir, l.buildTree);
    const engine::ResourceRoot bad = engine::findResourceRoot({l.dir.path() + "/none", "app", l.exe, "", ""});
    EXPECT_EQ(bad.dir, "");
    EXPECT_NE(bad.error.find(l.dir.path() + "/none"), std::string::npos) << bad.error;
}

TEST(ResourceRoot, AnInstalledCopyFindsTheTreeBesideItsBinFolderAndNeverTheBuildTree) {
    Layout l;
    // Not installed yet: the build tree is not an answer for a binary outside the build.
    engine::ResourceRoot none = engine::findResourceRoot({"", "app", l.exe, l.buildOut, l.buildTree});
    EXPECT_EQ(none.dir, "");
    EXPECT_NE(none.error.find(l.installed), std::string::npos) << none.error;
    fs::create_directories(l.installed);
    EXPECT_EQ(engine::findResourceRoot({"", "app", l.exe, l.buildOut, l.buildTree}).dir, l.installed);
}

TEST(ResourceRoot, ABinaryInItsBuildFolderUsesTheBuildTree) {
    Layout l;
    EXPECT_EQ(engine::findResourceRoot({"", "app", l.buildExe, l.buildOut, l.buildTree}).dir, l.buildTree);
    // Reached through a symlink, it is still the build's binary.
    fs::create_symlink(l.buildOut, l.dir.path() + "/link");
    // The path's text does not start with the build folder, so links must be resolved before
    // comparing.
    EXPECT_EQ(engine::findResourceRoot({"", "app", l.dir.path() + "/link/app", l.buildOut, l.buildTree}).dir,
              l.buildTree);
}

TEST(ResourceRoot, NamesTheFirstMissingOrUnreadableFile) {
    Layout l;
    fs::create_directories(l.installed + "/fonts");
    std::ofstream(l.installed + "/config.plist") << "x";
    fs::create_directories(l.installed + "/fonts/po.ttf");  // a folder is not the file
    EXPECT_EQ(engine::firstMissingResource(l.installed, {"config.plist"}), "");
    // The answer follows the order of the list: "x.png" is missing too but comes later.
    EXPECT_EQ(engine::firstMissingResource(l.installed, {"config.plist", "fonts/po.ttf", "x.png"}), "fonts/po.ttf");
}
