// The application object: the engine calls it at launch and whenever the app
// goes to the background or comes back.
#pragma once

namespace engine {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamples = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Before the drawing surface exists.
    virtual SurfaceAttributes surfaceAttributes() { return {}; }
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
