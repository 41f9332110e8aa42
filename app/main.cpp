// The desktop executable: flags in, the runner does the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/resource_root.h"
#include "sdl/desktop_runner.h"
#include "shell/DesktopHost.h"
#include "shell/GameApp.h"
#include "shell/Learner.h"
#include "store/SqliteLearningStore.h"

namespace {

// One file of every folder the app reads, and all it needs to launch: a tree
// without them would start as a window of empty nodes.
const std::vector<std::string> kLaunchResources = {
    "config.plist",          "data.plist",           "fonts/po.ttf",
    "fonts/trado.ttf",       "fonts/Marker Felt.ttf", "fonts/Doctor Soos Bold 2.1.ttf",
    "wrenharbor.png",        "lentera.csb",          "menu/bg.png",
    "stage/bgStage.png",     "gameplay/hijaiyah/1.png", "gameplay/hijaiyah/28.png",
    "belajar/harakat/line.png", "sound/wrenharbor.mp3", "sound/theme.mp3",
    "sound/touch.mp3",       "sound/hijaiyah/28.mp3",
};

}  // namespace

// Everything that can fail cheaply is settled before a window exists: arguments first, then the
// resource folder, then the hooks. Help and version print to stdout and end with 0, a bad argument
// or resource folder goes to stderr and ends with 2, and otherwise the runner's own result is the
// exit code.
int main(int argc, char** argv) {
    engine::DesktopOptions options;
    options.appName = GameApp::kWindowName;
    options.title = GameApp::kWindowTitle;
    options.icon = GameApp::kWindowIcon;
    std::string error;
    switch (engine::parseDesktopArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case engine::ParseOutcome::Help:
            std::fputs(engine::desktopUsage(options.appName).c_str(), stdout);
            return 0;
        case engine::ParseOutcome::Version:
            std::printf("%s %s\n", options.appName.c_str(), LM_VERSION);
            return 0;
        case engine::ParseOutcome::Error:
            std::fprintf(stderr, "%s: %s\n", options.appName.c_str(), error.c_str());
            return 2;
        case engine::ParseOutcome::Run: break;
    }
    // The engine's test scene runs without the game's pictures and sounds, so it skips this search
    // and options.resources stays as the arguments left it.
    if (!options.engineTestScene) {
        const engine::ResourceRoot root = engine::findResourceRoot(
            {options.resources, options.appName, engine::executablePath(), LM_BUILD_OUTPUT_DIR, LM_BUILD_RESOURCES});
        if (root.dir.empty()) {
            std::fprintf(stderr, "%s: %s\n", options.appName.c_str(), root.error.c_str());
            return 2;
        }
        // Only the first absent file is named. A folder that exists but lacks one of the listed
        // files stops the launch here.
        const std::string missing = engine::firstMissingResource(root.dir, kLaunchResources);
        if (!missing.empty()) {
            std::fprintf(stderr, "%s: the resource tree %s is incomplete (no %s)\n", options.appName.c_str(),
                         root.dir.c_str(), missing.c_str());
            return 2;
        }
        // From here on the runner sees the folder that was found and checked, not the raw flag.
        options.resources = root.dir;
    }
    // Set before runDesktop, so the opener is already in place when the app is made and first
    // wants its store.
    Learner::setStoreOpener([](const std::string& file) { return std::make_unique<SqliteLearningStore>(file); });
    engine::DesktopHooks hooks;
    hooks.makeApp = [] { return std::make_unique<GameApp>(); };
    hooks.alreadyOpenTitle = "Lentera Mengaji";
    hooks.alreadyOpenText = "Lentera Mengaji sudah terbuka di jendela lain.\nLanjutkan belajar di jendela itu.";
    hooks.alreadyOpenFont = "fonts/po.ttf";
    // The log goes into the same data folder the flag chose; without a flag, the default folder
    // for the app's name is used.
    hooks.configure = [](engine::EngineConfig& config, const engine::DesktopOptions& o) {
        const std::string dataDir = o.dataDir.empty() ? engine::defaultDataDir(o.appName) : o.dataDir;
        config.host = std::make_unique<DesktopHost>(dataDir + "/analytics.log");
    };
    return engine::runDesktop(options, hooks);
}
