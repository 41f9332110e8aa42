// Test harness for engine and scene tests: one engine, headless by default,
// at a chosen frame size, with frames of exactly 1/60 s, a fixed seed, a
// temporary stored-settings folder (removed at the end) and the built
// resource tree plus the test fixtures on the search path. Input goes
// through the engine's event dispatcher, as a finger's would; the trace is
// recorded from the start.
//
// Backends: HarnessConfig::backends (or, when that is empty, the process-wide
// default set with setDefaultBackends) may fill the engine definition with
// real ones, e.g. SDL's dummy-driver renderer and text for real sizes; the
// harness names the headless ones for every slot left empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/layer.h"

namespace test {

using BackendInstaller = std::function<void(engine::EngineConfig&)>;

struct HarnessConfig {
    engine::Size frameSize{1280.f, 768.f};
    uint64_t seed = 1;
    // Searched before the built resource tree and the test fixtures.
    std::vector<std::string> resourcePaths;
    // Stored settings folder that outlives the harness (restart tests); "" = a fresh temporary one.
    std::string settingsDir;
    // Puts backends into the definition; empty = the default installer, if any, else headless.
    BackendInstaller backends;
    // Draw every frame (only matters with a renderer that draws pixels).
    bool render = false;
    // Keeps log lines off stderr; they still reach the trace.
    bool quietLog = true;
    // The calendar date the engine gives (YYYYMMDD).
    int today = engine::kHeadlessDate;
};

// Installer used by harnesses whose config names none (e.g. set once by a test main).
void setDefaultBackends(BackendInstaller installer);

class Harness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Harness(HarnessConfig config = {});
    explicit Harness(engine::Size frameSize);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Director& director() { return engine_->director(); }
    engine::Scene* scene() const { return engine_->director().getRunningScene(); }
    const std::string& settingsDir() const { return settingsDir_; }
    std::string settingsFile() const;

    // Runs `scene` as the first scene; no frame passes.
    void run(std::shared_ptr<engine::Scene> scene);
    // Launches an application object as the runner does; background() and
    // foreground() then go through it.
    bool launch(engine::Application& app);

    // Lets time pass in whole 1/60 s frames (rounded to the nearest frame).
    void advance(double seconds);
    void frames(int count);
    double time() const { return engine_->director().getTotalTime(); }
    // Draws one frame now (for pixel checks with a drawing renderer).
    void drawFrame();

    // --- input, in scene points. A tap is a press and release with no frame between.
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void tap(engine::Vec2 p);
    // Press at `from`, move a frame at a time for `seconds`, release at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds);
    void key(engine::KeyCode code);  // press and release
    void key(const std::string& name);
    void background();
    void foreground();

    // --- finding nodes: the n-th (0-based) node visible on screen, in drawing
    // order, showing the picture / label text / having the name; null if none.
    engine::Node* findImage(const std::string& path, int n = 0) const;
    engine::Node* findText(const std::string& text, int n = 0) const;
    engine::Node* findName(const std::string& name, int n = 0) const;
    // Taps the centre of the found node's world bounding box; false when none.
    bool tapImage(const std::string& path, int n = 0);
    bool tapText(const std::string& text, int n = 0);
    bool tapName(const std::string& name, int n = 0);
    bool tapNode(const engine::Node* node);
    // Nodes of the running scene visible on screen, in drawing order.
    std::vector<engine::Node*> nodesOnScreen() const;

    // --- observing
    const std::vector<engine::TraceEvent>& events() const { return events_; }
    std::vector<engine::TraceEvent> events(const std::string& ev) const;
    void clearEvents() { events_.clear(); }
    // The running scene's node tree as JSON.
    std::string dump() const;
    // Class of the running scene's root layer ("" when there is no scene).
    std::string rootClass() const;

private:
    HarnessConfig config_;
    std::string settingsDir_;
    bool ownsSettingsDir_ = false;
    std::unique_ptr<engine::Engine> engine_;
    engine::Application* app_ = nullptr;
    std::vector<engine::TraceEvent> events_;
};

}  // namespace test
