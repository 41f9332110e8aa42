// The browser entry: the page's arguments in, the web runner does the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "WebHost.h"
#include "shell/GameApp.h"
#include "web/web_runner.h"

// Bad arguments end the run before any app is made, with 2 both reported and returned.
int main(int argc, char** argv) {
    engine::WebOptions options;
    // Set before parsing, as the error line below prints it.
    options.appName = GameApp::kWindowName;
    std::string error;
    if (!engine::parseWebArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "%s: %s\n", options.appName.c_str(), error.c_str());
        engine::reportWebEnd(2);
        return 2;
    }
    std::printf("%s %s\n", options.appName.c_str(), LM_VERSION);
    engine::WebHooks hooks;
    // The hooks only describe how to build the app and its host; nothing is constructed on these
    // lines.
    hooks.makeApp = [] { return std::make_unique<GameApp>(); };
    hooks.configure = [](engine::EngineConfig& config) { config.host = std::make_unique<WebHost>(); };
    return engine::runWeb(options, hooks);
}
