// The director: screen fitting, the running scene and its replacement
// (immediate or through a transition), and the frame loop.
#pragma once

#include <memory>

#include "engine/types.h"

namespace engine {

class Node;
class Scene;
class Renderer;

enum class ResolutionPolicy {
    FixedHeight,  // the design height fills the screen; the visible width follows
    FixedWidth,   // the design width fills the screen; the visible height follows
};

class Director {
public:
    static Director* getInstance();  // of the current engine

    // --- screen fitting
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getVisibleSize() const { return visible_; }
    Vec2 getVisibleOrigin() const { return {0.f, 0.f}; }
    // Points -> pixels.
    float getContentScale() const { return scale_; }
    // Frame pixel (y down) -> scene point (y up).
    Vec2 convertToScene(Vec2 pixel) const;

    // --- scenes
    void runWithScene(std::shared_ptr<Scene> scene);
    // Takes effect after the current frame's updates. A transition scene
    // (transition.h) carries the new scene in. From the request on, the scene
    // being left gets no input and is frozen (Node::freeze): it is still drawn,
    // but nothing of its own runs. While a request waits for the end of the
    // frame, a further one is refused with a log line: the first one wins.
    void replaceScene(std::shared_ptr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }
    // A replacement has been asked for and waits for the end of the frame.
    bool isReplacing() const { return next_ != nullptr; }
    // The scene being brought in while a transition runs, else the running one.
    Scene* getActiveScene() const;
    // A node drawn over every scene and kept across scene changes (a notice
    // that must outlive the screen it appeared on); it runs its actions but
    // hears no touches. Null takes it away.
    void setNotificationNode(std::shared_ptr<Node> node);
    Node* getNotificationNode() const { return notice_.get(); }

    // --- frame loop
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // The engine draws no frame statistics: there is nothing to switch.
    void setDisplayStats(bool /*on*/) {}
    // Stopped: mainLoop does nothing. Restarting makes the next dt zero, so
    // the stopped time never reaches the game.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // Fixed step: every frame is exactly one animation interval, whatever dt says.
    void setFixedStep(bool fixed) { fixedStep_ = fixed; }
    bool fixedStep() const { return fixedStep_; }

    // One frame: audio finishes, schedules and actions, a pending scene
    // change, then drawing when `render` and the renderer draws pixels.
    void mainLoop(double dt, bool render = true);
    void drawScene();
    double getTotalTime() const { return total_; }
    float getDeltaTime() const { return dt_; }

    // Ends the application (through the platform's AppExit).
    void end();

    // Internal: used by the engine and transitions.
    void setNextScene();
    // Called by a transition when its time is up; applied in the frame's scene-change step.
    void finishTransition(std::shared_ptr<Scene> inScene);
    // Exits and cleans up the running scene (engine teardown).
    void shutdownScenes();

private:
    void updateVisible();

    Size frame_{1280.f, 768.f};
    Size design_{1280.f, 768.f};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedWidth;
    Size visible_{1280.f, 768.f};
    float scale_ = 1.f;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    std::shared_ptr<Scene> finishedIn_;
    std::shared_ptr<Node> notice_;  // a transition ended; its new scene takes over
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool nextDtZero_ = false;
    bool fixedStep_ = false;
    double total_ = 0;
    float dt_ = 0;
};

}  // namespace engine
