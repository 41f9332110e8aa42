// The application object: launch (surface, frame interval, screen fitting,
// the song's subtitle atlas, the splash), background and foreground.
#pragma once

#include "engine/application.h"

class GameApp : public engine::Application {
public:
    ~GameApp() override;
    engine::SurfaceAttributes surfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    static constexpr const char* kWindowName = "lenteramengaji";  // also the window's class
    static constexpr const char* kWindowTitle = "Lentera Mengaji";
    static constexpr const char* kWindowIcon = "icons/lenteramengaji-128.png";
};
