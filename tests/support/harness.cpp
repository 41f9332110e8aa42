/*
 * Builds one engine for a test and drives it by hand. The constructor settles the settings folder,
 * fills an engine definition, lets an installer put backends in, has the headless ones fill the
 * rest and only then creates the engine. After that nothing moves unless the test asks: frames()
 * steps the director's main loop, while touches and keys go straight to the event dispatcher
 * between frames. Node lookups read the running scene and feed the tap helpers, and trace events
 * collect in events_ until cleared.
 */
#include "support/harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <stdexcept>

#include "engine/log.h"
#include "headless/headless_engine.h"
#include "engine/scene_dump.h"

namespace test {

namespace {

// A function-local static is built on first use, so an installer can be set even during static
// initialisation.
BackendInstaller& defaultInstaller() {
    static BackendInstaller installer;
    return installer;
}

void writeStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

// mkdtemp replaces the six X's in place, so `pattern` holds the real folder name on return.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lm-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary settings folder");
    return pattern;
}

}  // namespace

// Read when a harness is constructed, so harnesses that already exist keep their backends.
void setDefaultBackends(BackendInstaller installer) { defaultInstaller() = std::move(installer); }

namespace {

HarnessConfig withFrame(engine::Size frameSize) {
    HarnessConfig c;
    c.frameSize = frameSize;
    return c;
}

}  // namespace

Harness::Harness(engine::Size frameSize) : Harness(withFrame(frameSize)) {}

Harness::Harness(HarnessConfig config) : config_(std::move(config)) {
    if (config_.settingsDir.empty()) {
        settingsDir_ = makeTempDir();
        ownsSettingsDir_ = true;
    } else {
        settingsDir_ = config_.settingsDir;
        std::filesystem::create_directories(settingsDir_);
    }
    if (config_.quietLog) engine::setLogWriter(nullptr);

    engine::EngineConfig ec;
    ec.frameSize = config_.frameSize;
    ec.resourcePaths = config_.resourcePaths;
    ec.resourcePaths.push_back(LM_TEST_RESOURCES);
    ec.resourcePaths.push_back(LM_TEST_DATA);
    ec.settingsFile = settingsFile();
    ec.seed = config_.seed;
    ec.fixedStep = true;
    ec.today = config_.today;
    // The config's installer replaces the default one; they never both run. Either sees the frame
    // size, paths and seed already set.
    if (config_.backends) {
        config_.backends(ec);
    } else if (defaultInstaller()) {
        defaultInstaller()(ec);
    }
    // Must follow the installers, as it fills only the slots they left empty.
    engine::fillHeadless(ec);
    engine_ = std::make_unique<engine::Engine>(std::move(ec));
    engine_->director().setAnimationInterval(kFrame);
    engine_->trace().addListener([this](const engine::TraceEvent& e) { events_.push_back(e); });
}

Harness::~Harness() {
    // The engine goes first: its trace listener writes to events_, which as a later member would
    // otherwise be destroyed before it, and its settings folder is removed below.
    engine_.reset();
    if (config_.quietLog) engine::setLogWriter(&writeStderr);
    if (ownsSettingsDir_) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(settingsDir_, ec);
    }
}

std::string Harness::settingsFile() const { return (std::filesystem::path(settingsDir_) / "settings.plist").string(); }

void Harness::run(std::shared_ptr<engine::Scene> scene) { director().runWithScene(std::move(scene)); }

bool Harness::launch(engine::Application& app) {
    // Not owned: the application must outlive any later background() or foreground() call.
    app_ = &app;
    return app.applicationDidFinishLaunching();
}

// 0.5 s gives 30 frames; 0.005 s is 0.3 of a frame and rounds to none.
void Harness::advance(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

void Harness::frames(int count) {
    for (int i = 0; i < count; ++i) director().mainLoop(kFrame, config_.render);
}

void Harness::drawFrame() { director().drawScene(); }

void Harness::down(engine::Vec2 p) { engine_->events().dispatchTouch(engine::TouchPhase::Began, p); }
void Harness::move(engine::Vec2 p) { engine_->events().dispatchTouch(engine::TouchPhase::Moved, p); }
void Harness::up(engine::Vec2 p) { engine_->events().dispatchTouch(engine::TouchPhase::Ended, p); }

void Harness::tap(engine::Vec2 p) {
    down(p);
    up(p);
}

void Harness::drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
    down(from);
    // At least one step, so even a zero-second drag sends a move. For 0.05 s there are 3 steps,
    // with f at 1/3, 2/3 and 1, each move following its frame; the release comes in the same frame
    // as the last move.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f);
    }
    up(to);
}

void Harness::key(engine::KeyCode code) {
    engine_->events().dispatchKey(code, true);
    engine_->events().dispatchKey(code, false);
}

void Harness::key(const std::string& name) { key(engine::keyCodeFromName(name)); }

// Without a launched application, the director and audio are paused directly.
void Harness::background() {
    if (app_) {
        app_->applicationDidEnterBackground();
    } else {
        director().stopAnimation();
        engine_->audio().pauseAll();
    }
}

void Harness::foreground() {
    if (app_) {
        app_->applicationWillEnterForeground();
    } else {
        director().startAnimation();
        engine_->audio().resumeAll();
    }
}

std::vector<engine::Node*> Harness::nodesOnScreen() const {
    engine::Scene* s = scene();
    return s ? engine::nodesOnScreen(*s) : std::vector<engine::Node*>{};
}

engine::Node* Harness::findImage(const std::string& path, int n) const {
    engine::Scene* s = scene();
    return s ? engine::findOnScreen(*s, engine::NodeMatch::Picture, path, n) : nullptr;
}

engine::Node* Harness::findText(const std::string& text, int n) const {
    engine::Scene* s = scene();
    return s ? engine::findOnScreen(*s, engine::NodeMatch::Text, text, n) : nullptr;
}

engine::Node* Harness::findName(const std::string& name, int n) const {
    engine::Scene* s = scene();
    return s ? engine::findOnScreen(*s, engine::NodeMatch::Name, name, n) : nullptr;
}

// True means a tap was sent, not that this node took it: the dispatcher is given only a point.
bool Harness::tapNode(const engine::Node* node) {
    if (!node) return false;
    tap(node->getWorldBoundingBox().center());
    return true;
}

bool Harness::tapImage(const std::string& path, int n) { return tapNode(findImage(path, n)); }
bool Harness::tapText(const std::string& text, int n) { return tapNode(findText(text, n)); }
bool Harness::tapName(const std::string& name, int n) { return tapNode(findName(name, n)); }

// Returns copies in recorded order, so they survive clearEvents().
std::vector<engine::TraceEvent> Harness::events(const std::string& ev) const {
    std::vector<engine::TraceEvent> out;
    for (const auto& e : events_)
        if (e.ev == ev) out.push_back(e);
    return out;
}

std::string Harness::dump() const { return engine::dumpRunningScene(); }

std::string Harness::rootClass() const {
    const engine::Scene* s = scene();
    return s ? engine::sceneClassName(*s) : std::string{};
}

}  // namespace test
