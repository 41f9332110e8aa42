// The engine's own test scene, run by the desktop runner while there is no
// application (and on request): a few sprites in known places, labels in
// Latin and Arabic, a button that logs its clicks, a spinning sprite. Enough
// for the runner's tests to tap, dump and photograph; no app class in sight.
// Limitations: its pictures are read from the source tree's test_resources
// folder, a path fixed when the engine is built.
// Dependencies: the engine core.
#pragma once

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/layer.h"

namespace engine {

class Label;

class EngineTestScene : public Layer {
public:
    static std::shared_ptr<Scene> scene();
    static std::shared_ptr<EngineTestScene> create();
    bool init() override;
    void onKeyReleased(KeyCode code) override;

    int clicks() const { return clicks_; }

private:
    Label* status_ = nullptr;
    int clicks_ = 0;
};

// Launches the test scene with the usual screen fitting (1280 x 768 design).
class EngineTestApp : public Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// Folder with the test scene's pictures ("engine_test/..."), for the search path.
std::string engineTestSceneResources();

}  // namespace engine
