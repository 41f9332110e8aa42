#include "engine/director.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/transition.h"

namespace engine {

namespace {

// The scene a transition brings in, or the scene itself.
const Scene& shownScene(const Scene& scene) {
    auto* t = dynamic_cast<const TransitionScene*>(&scene);
    return t && t->inScene() ? *t->inScene() : scene;
}

void exitAndCleanup(Scene& scene) {
    if (scene.isRunning()) {
        scene.onExitTransitionDidStart();
        scene.onExit();
    }
    scene.cleanup();
}

}  // namespace

Director* Director::getInstance() { return &Engine::get().director(); }

// --- screen fitting

void Director::setFrameSize(Size pixels) {
    frame_ = pixels;
    updateVisible();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = {width, height};
    policy_ = policy;
    updateVisible();
}

void Director::updateVisible() {
    if (frame_.width <= 0.f || frame_.height <= 0.f || design_.width <= 0.f || design_.height <= 0.f) {
        visible_ = design_;
        scale_ = 1.f;
        return;
    }
    const double fw = frame_.width, fh = frame_.height;
    if (policy_ == ResolutionPolicy::FixedHeight) {
        visible_ = {static_cast<float>(fw * design_.height / fh), design_.height};
        scale_ = static_cast<float>(fh / design_.height);
    } else {
        visible_ = {design_.width, static_cast<float>(fh * design_.width / fw)};
        scale_ = static_cast<float>(fw / design_.width);
    }
}

Vec2 Director::convertToScene(Vec2 pixel) const {
    return {pixel.x / scale_, visible_.height - pixel.y / scale_};
}

// --- scenes

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (running_ || next_) {
        replaceScene(std::move(scene));
        return;
    }
    next_ = std::move(scene);
    Engine::get().audio().sceneBuilt(sceneClassName(shownScene(*next_)));
    setNextScene();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (next_) {
        // Only what is left of the frame runs now, and that belongs to the scene being left.
        logWarning("scene change to %s refused: a change to %s is already under way",
                   sceneClassName(shownScene(*scene)).c_str(), sceneClassName(shownScene(*next_)).c_str());
        return;
    }
    next_ = std::move(scene);
    // Its sounds are decoded now, in the frame that built it, not when they first play.
    Engine::get().audio().sceneBuilt(sceneClassName(shownScene(*next_)));
    // The old scene is on its way out: a second tap in the same frame must
    // not reach it (the new scene's creation has already reopened the tap gate).
    Engine::get().events().setEnabled(false);
    // Nor may its chains, timers or updates go on into the next scene.
    if (running_) {
        running_->freeze();
        if (auto* t = dynamic_cast<TransitionScene*>(running_.get())) {
            if (t->inScene()) t->inScene()->freeze();
            if (t->outScene()) t->outScene()->freeze();
        }
    }
}

Scene* Director::getActiveScene() const {
    if (finishedIn_) return finishedIn_.get();
    if (next_) {
        auto* t = dynamic_cast<TransitionScene*>(next_.get());
        return t ? t->inScene().get() : next_.get();
    }
    if (auto* t = dynamic_cast<TransitionScene*>(running_.get())) return t->inScene().get();
    return running_.get();
}

void Director::finishTransition(std::shared_ptr<Scene> inScene) { finishedIn_ = std::move(inScene); }

void Director::setNextScene() {
    auto& eng = Engine::get();
    if (finishedIn_) {
        // Hold the transition: its own update may be what got us here.
        auto transition = running_;
        auto in = std::move(finishedIn_);
        finishedIn_.reset();
        auto* t = dynamic_cast<TransitionScene*>(transition.get());
        if (t && t->outScene()) exitAndCleanup(*t->outScene());
        running_ = in;
        eng.events().setRoot(in.get());
        eng.events().setEnabled(true);
        if (transition) exitAndCleanup(*transition);
        in->onEnterTransitionDidFinish();
    }
    if (!next_) return;
    auto next = std::move(next_);
    next_.reset();
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    auto old = std::move(running_);
    running_ = next;
    // With a transition the old scene stays on until the transition ends.
    if (old && !(transition && transition->outScene() == old)) exitAndCleanup(*old);
    eng.events().setRoot(next.get());
    eng.events().setEnabled(transition == nullptr);
    next->onEnter();
    if (!transition) next->onEnterTransitionDidFinish();

    const Scene& shown = transition ? *transition->inScene() : *next;
    // Durations are floats; report 1.3 rather than 1.2999999523.
    const double duration = transition ? std::round(static_cast<double>(transition->getDuration()) * 1e6) / 1e6 : 0.0;
    eng.trace().emit("scene", {{"name", sceneClassName(shown)},
                               {"transition", std::string(transition ? transition->transitionName() : "none")},
                               {"duration", duration}});
    // While it runs, what its buttons open is decoded.
    eng.textures().sceneEntered(sceneClassName(shown));
}

void Director::setNotificationNode(std::shared_ptr<Node> node) {
    if (notice_) {
        auto old = std::move(notice_);
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    notice_ = std::move(node);
    if (notice_) notice_->onEnter();
}

void Director::shutdownScenes() {
    setNotificationNode(nullptr);
    next_.reset();
    finishedIn_.reset();
    if (!running_) return;
    auto scene = std::move(running_);
    running_.reset();
    if (Engine::exists()) Engine::get().events().setRoot(nullptr);
    exitAndCleanup(*scene);
}

// --- frame loop

void Director::stopAnimation() {
    animating_ = false;
    // Going to the background: the system may end the process without a word.
    if (Engine::exists()) Engine::get().settings().flush();
}

void Director::startAnimation() {
    if (!animating_) nextDtZero_ = true;
    animating_ = true;
}

void Director::mainLoop(double dt, bool render) {
    auto& eng = Engine::get();
    if (!animating_) {
        eng.settings().endFrame();
        return;
    }
    if (fixedStep_) {
        dt = interval_;
    } else if (nextDtZero_ || dt < 0) {
        dt = 0;
    }
    nextDtZero_ = false;
    total_ += dt;
    dt_ = static_cast<float>(dt);

    eng.textures().frameStep();
    eng.audio().update(dt);
    eng.scheduler().update(dt_);
    if (next_ || finishedIn_) {
        setNextScene();
        // The scene that left is gone by now, and with it the last holder of its own pictures.
        eng.releaseUnusedResources();
    }
    if (render && eng.renderer().drawsPixels()) drawScene();
    // Every stored value written in this frame is on disk before the next one.
    eng.settings().endFrame();
}

void Director::drawScene() {
    auto& renderer = Engine::get().renderer();
    renderer.beginFrame(Color4B::BLACK);
    if (running_) {
        // Scene points (y up) -> frame pixels (y down).
        const AffineTransform toPixels{scale_, 0.f, 0.f, -scale_, 0.f, frame_.height};
        running_->visit(DrawContext{renderer, toPixels, 255, Color3B::WHITE});
    }
    if (notice_) {
        const AffineTransform toPixels{scale_, 0.f, 0.f, -scale_, 0.f, frame_.height};
        notice_->visit(DrawContext{renderer, toPixels, 255, Color3B::WHITE});
    }
    renderer.endFrame();
}

void Director::end() { Engine::get().requestExit(); }

}  // namespace engine
