// The desktop executable: flags in, the runner does the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "sdl/desktop_runner.h"
#include "shell/DesktopHost.h"
#include "shell/GameApp.h"

int main(int argc, char** argv) {
    engine::DesktopOptions options;
    options.appName = GameApp::kWindowName;
    options.resources = LM_DEFAULT_RESOURCES;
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
    engine::DesktopHooks hooks;
    hooks.makeApp = [] { return std::make_unique<GameApp>(); };
    hooks.configure = [](engine::EngineConfig& config, const engine::DesktopOptions& o) {
        const std::string dataDir = o.dataDir.empty() ? engine::defaultDataDir(o.appName) : o.dataDir;
        config.host = std::make_unique<DesktopHost>(dataDir + "/analytics.log");
    };
    return engine::runDesktop(options, hooks);
}
