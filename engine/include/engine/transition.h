// Scene transitions. Each is a Scene that carries the new scene in over its
// duration; the new scene enters at the start, the old one exits at the end,
// and touches are off meanwhile.
#pragma once

#include <memory>
#include <string>

#include "engine/layer.h"
#include "engine/renderer.h"

namespace engine {

class TransitionScene : public Scene {
public:
    const char* kind() const override { return "TransitionScene"; }
    // "fade", "move-in-left", "fade-tiles-tr"
    virtual const char* transitionName() const = 0;
    float getDuration() const { return duration_; }
    const std::shared_ptr<Scene>& inScene() const { return in_; }
    const std::shared_ptr<Scene>& outScene() const { return out_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

protected:
    bool initWithDuration(float duration, std::shared_ptr<Scene> scene);
    // Draws both scenes at progress t in 0..1.
    virtual void drawTransition(const DrawContext& ctx, float t) = 0;
    void draw(const DrawContext& ctx) override;
    void finish();

    float duration_ = 0;
    float elapsed_ = 0;
    bool finished_ = false;
    std::shared_ptr<Scene> in_;
    std::shared_ptr<Scene> out_;
};

// Fade through black: the old scene darkens for half the time, the new one brightens.
class TransitionFade : public TransitionScene {
public:
    static std::shared_ptr<TransitionFade> create(float duration, std::shared_ptr<Scene> scene);
    const char* transitionName() const override { return "fade"; }

protected:
    void drawTransition(const DrawContext& ctx, float t) override;
};

// The new scene slides in from the left over the old one.
class TransitionMoveInL : public TransitionScene {
public:
    static std::shared_ptr<TransitionMoveInL> create(float duration, std::shared_ptr<Scene> scene);
    const char* transitionName() const override { return "move-in-left"; }

protected:
    void drawTransition(const DrawContext& ctx, float t) override;
};

// The old scene breaks into tiles that fade out toward the top-right corner.
class TransitionFadeTR : public TransitionScene {
public:
    static std::shared_ptr<TransitionFadeTR> create(float duration, std::shared_ptr<Scene> scene);
    const char* transitionName() const override { return "fade-tiles-tr"; }

protected:
    void drawTransition(const DrawContext& ctx, float t) override;

private:
    TexturePtr target_;  // the old scene, drawn once a frame, cut into tiles
};

}  // namespace engine
