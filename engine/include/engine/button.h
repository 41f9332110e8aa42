// Push button: normal, pressed and disabled pictures, an enabled flag and a
// click handler. It takes a touch that begins on it (while it is shown and
// enabled), shows the pressed picture while held (or grows a little when it
// has none), and clicks when the touch ends on it. A touch it took is hidden
// from the listeners below. Depends on node.h and the current engine's events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/event_dispatcher.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/state_pictures.h"

namespace engine {

class Button : public Node {
public:
    using ClickCallback = std::function<void(Node* sender)>;

    // Pictures are resource paths; "" = none.
    static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                                          const std::string& disabled = "");

    Button();
    ~Button() override;
    bool init() override;
    bool initWithPictures(const std::string& normal, const std::string& pressed, const std::string& disabled);

    // Replaces all three pictures; the content size follows the normal one.
    void loadTextures(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    void loadTextureNormal(const std::string& path);
    void loadTexturePressed(const std::string& path);
    void loadTextureDisabled(const std::string& path);

    // A disabled button takes no touches; it shows its disabled picture, if any.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Held down by a touch that is over it now.
    bool isHighlighted() const { return highlighted_; }

    // One handler; a new one replaces it.
    void addClickEventListener(ClickCallback cb) { click_ = std::move(cb); }

    void setSwallowTouches(bool swallow);

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // Whether a scene point lies on the button as drawn (its content
    // rectangle under the node's transform); false while scaled to nothing.
    bool hitTest(Vec2 scenePoint) const;

    void onEnter() override;
    void onExit() override;
    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "Button"; }
    std::string picturePath() const override { return pictures_.path(StatePictures::Normal); }
    bool isEnabledForDump() const override { return enabled_; }

private:
    // Touch handling; the listener calls these.
    bool touchBegan(Touch& t);
    void touchMoved(Touch& t);
    void touchEnded(Touch& t);
    void touchCancelled(Touch& t);
    bool canTakeTouches() const;

    StatePictures pictures_;
    std::shared_ptr<TouchListener> listener_;
    ClickCallback click_;
    float zoom_ = 0.1f;  // growth while held when there is no pressed picture
    bool enabled_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;  // holds the current touch
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
