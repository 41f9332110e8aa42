// SDL events into the engine: the mouse and the first finger become single
// touches in scene points, keys become key codes (Escape and Android's back
// key the device back key), and the window's comings and goings become the
// application's background and foreground.
// Limitations: single touch only (a second finger is ignored); keys without
// an engine code are dropped.
// Dependencies: SDL2's events and the engine core.
#pragma once

#include <functional>

#include <SDL_events.h>

#include "engine/event_dispatcher.h"

namespace engine {

class SdlInput {
public:
    struct Handlers {
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> toggleFullscreen;
        std::function<void()> quit;
    };
    explicit SdlInput(Handlers handlers) : handlers_(std::move(handlers)) {}

    // Handles one event; touches and keys go to the current engine.
    void handle(const SDL_Event& e);
    bool inBackground() const { return background_; }

    // None for keys the engine has no code for.
    static KeyCode keyCode(SDL_Keycode key);

private:
    enum class Pointer { None, Mouse, Finger };
    void touch(TouchPhase phase, float pixelX, float pixelY);
    void enterBackground();
    void enterForeground();

    Handlers handlers_;
    Pointer pointer_ = Pointer::None;
    SDL_FingerID finger_ = 0;
    Vec2 last_;
    bool background_ = false;
};

}  // namespace engine
