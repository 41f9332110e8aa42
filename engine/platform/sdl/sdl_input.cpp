// Turns SDL events into the engine's touches and keys, and the window's
// hiding and showing into background and foreground.
// Limitations: one pointer at a time; the made-up mouse events of touch
// screens are skipped in favour of the finger events.
// Dependencies: SDL2's events and the engine core.
#include "sdl/sdl_input.h"

#include "engine/engine.h"

namespace engine {

// Translates SDL events, handed in one at a time through handle, into touches, key presses and
// application callbacks. pointer_ records which device owns the current touch: a press claims it
// only when it is None, and a release or a cancel gives it back. Touch positions go through touch,
// which keeps the last scene point in last_ so that a cancel, which carries no position, can still
// report one. background_ folds the overlapping window and app events into one callback per
// change. Without an engine, touches and keys are dropped, but the callbacks still run.
KeyCode SdlInput::keyCode(SDL_Keycode key) {
    // Works by offset, so KeyCode must list A to Z without gaps and in order: SDLK_c is SDLK_a + 2
    // and becomes A + 2. The digits below rely on the same for Num0 onwards.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_F11: return KeyCode::F11;
        default: return KeyCode::None;
    }
}

// Stores the scene point before dispatching, so a cancel set off by a listener already reports
// this position.
void SdlInput::touch(TouchPhase phase, float pixelX, float pixelY) {
    if (!Engine::exists()) return;
    Engine& eng = Engine::get();
    last_ = eng.director().convertToScene({pixelX, pixelY});
    eng.events().dispatchTouch(phase, last_);
}

void SdlInput::enterBackground() {
    // Minimizing can bring several of these events (minimized, hidden, the app's own); only the
    // first gets past here.
    if (background_) return;
    background_ = true;
    if (pointer_ != Pointer::None) {
        // Cleared before the dispatch, so a listener that leads back here finds no touch left to
        // cancel. The cancel also precedes the background handler, which thus runs with no touch
        // open.
        pointer_ = Pointer::None;
        if (Engine::exists()) Engine::get().events().dispatchTouch(TouchPhase::Cancelled, last_);
    }
    if (handlers_.background) handlers_.background();
}

void SdlInput::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (handlers_.foreground) handlers_.foreground();
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send made-up mouse events; the finger events count.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_ != Pointer::None) break;
            pointer_ = Pointer::Mouse;
            touch(TouchPhase::Began, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Movement without a held left button is hovering, not a touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ != Pointer::Mouse) break;
            touch(TouchPhase::Moved, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A release whose press was refused or already cancelled, say by losing focus in
            // mid-drag, must not send a second ending.
            if (pointer_ != Pointer::Mouse) break;
            pointer_ = Pointer::None;
            touch(TouchPhase::Ended, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!Engine::exists()) break;
            // Finger positions are fractions of the frame.
            const Size frame = Engine::get().director().getFrameSize();
            // A finger at 0.5 across a frame 800 wide gives x = 400, the same pixel units touch
            // expects from the mouse.
            const float x = e.tfinger.x * frame.width, y = e.tfinger.y * frame.height;
            if (e.type == SDL_FINGERDOWN) {
                if (pointer_ != Pointer::None) break;  // one touch at a time
                pointer_ = Pointer::Finger;
                finger_ = e.tfinger.fingerId;
                touch(TouchPhase::Began, x, y);
            } else if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERUP) pointer_ = Pointer::None;
                touch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, x, y);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode code = keyCode(e.key.keysym.sym);
            if (code == KeyCode::F11) {
                // Without the repeat check, holding the key down would keep switching back and
                // forth.
                if (e.type == SDL_KEYDOWN && !e.key.repeat && handlers_.toggleFullscreen) handlers_.toggleFullscreen();
                break;
            }
            // Dropping repeats leaves one press and one release for a held key.
            if (code == KeyCode::None || (e.type == SDL_KEYDOWN && e.key.repeat) || !Engine::exists()) break;
            Engine::get().events().dispatchKey(code, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The release may go to another window, so the touch ends here; the
                    // application stays in the foreground.
                    if (pointer_ != Pointer::None && Engine::exists()) {
                        pointer_ = Pointer::None;
                        Engine::get().events().dispatchTouch(TouchPhase::Cancelled, last_);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            if (handlers_.quit) handlers_.quit();
            break;
        default: break;
    }
}

}  // namespace engine
