// The browser entry: the page's arguments in, the web runner does the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "WebHost.h"
#include "shell/GameApp.h"
#include "shell/Learner.h"
#include "store/SqliteLearningStore.h"
#include "web/web_runner.h"

int main(int argc, char** argv) {
    engine::WebOptions options;
    options.appName = GameApp::kWindowName;
    std::string error;
    if (!engine::parseWebArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "%s: %s\n", options.appName.c_str(), error.c_str());
        engine::reportWebEnd(2);
        return 2;
    }
    std::printf("%s %s\n", options.appName.c_str(), LM_VERSION);
    // The data folder is memory copied to IndexedDB: no shared memory for
    // WAL, and each commit goes on after its frame.
    Learner::setStoreOpener([](const std::string& file) {
        SqliteStoreOptions store;
        store.journal = SqliteStoreOptions::Journal::Delete;
        store.committed = [] {
            if (engine::Engine::exists()) engine::Engine::get().noteDataWritten();
        };
        return std::make_unique<SqliteLearningStore>(file, std::move(store));
    });
    engine::WebHooks hooks;
    hooks.makeApp = [] { return std::make_unique<GameApp>(); };
    hooks.configure = [](engine::EngineConfig& config) { config.host = std::make_unique<WebHost>(); };
    return engine::runWeb(options, hooks);
}
