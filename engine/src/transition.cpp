/*
 * Shows a change from one scene to another as a scene of its own that holds both. TransitionScene
 * takes the director's running scene as the old one, enters the new one when it is entered itself,
 * counts time in update and hands the new scene to the director in finish. Its draw turns elapsed
 * time into a progress from 0 to 1, and the subclasses' drawTransition paints both scenes for it.
 * On exit and cleanup it winds down whichever scene the director doesn't keep.
 */
#include "engine/transition.h"

#include <algorithm>
#include <cmath>

#include "engine/color_bytes.h"
#include "engine/director.h"
#include "engine/engine.h"

namespace engine {

namespace {

// Float sums of 1/60 s fall a hair short of whole seconds.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

bool TransitionScene::initWithDuration(float duration, std::shared_ptr<Scene> scene) {
    // Written as a negated >= so that a NaN duration is refused along with a negative one.
    if (!scene || !(duration >= 0.f) || !Scene::init()) return false;
    duration_ = duration;
    in_ = std::move(scene);
    if (Engine::exists()) {
        if (Scene* running = Engine::get().director().getRunningScene())
            out_ = std::static_pointer_cast<Scene>(running->sharedFromThis());
    }
    // Moving to the scene that already runs leaves no old scene; otherwise it would be drawn and
    // wound down twice.
    if (out_ == in_) out_.reset();
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    elapsed_ = 0.f;
    finished_ = false;
    scheduleUpdate();
    if (out_) out_->onExitTransitionDidStart();
    // The new scene runs from the start of the transition, not from its end. One that runs already
    // isn't entered again.
    if (!in_->isRunning()) in_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Whichever of the two is not the director's scene now goes with us.
    Scene* keep = Engine::get().director().getRunningScene();
    for (auto* s : {out_.get(), in_.get()}) {
        // After a normal finish the new scene is the director's and is spared, while the old one
        // exits. If another scene replaced the transition midway, both exit.
        if (s && s != keep && s->isRunning()) s->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    Scene* keep = Engine::get().director().getRunningScene();
    for (auto* s : {out_.get(), in_.get()})
        if (s && s != keep) s->cleanup();
    // Dropping the references lets the old scene go. From here on draw returns early, as in_ is
    // null.
    out_.reset();
    in_.reset();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ + kTimeSlack >= duration_) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before the handover, so that a call coming back in through the director does nothing.
    finished_ = true;
    unscheduleUpdate();
    auto& director = Engine::get().director();
    // A transition replaced before its end hands nothing over.
    if (director.getRunningScene() == this) director.finishTransition(in_);
}

void TransitionScene::draw(const DrawContext& ctx) {
    if (!in_) return;
    // A duration of 0 counts as complete, which also avoids dividing by zero.
    const float t = duration_ > 0.f ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
    drawTransition(ctx, t);
}

// --- fade through black

std::shared_ptr<TransitionFade> TransitionFade::create(float duration, std::shared_ptr<Scene> scene) {
    auto t = std::make_shared<TransitionFade>();
    if (!t->initWithDuration(duration, std::move(scene))) return nullptr;
    return t;
}

void TransitionFade::drawTransition(const DrawContext& ctx, float t) {
    float dark;
    // The scenes swap at the midpoint, where black covers them fully: at t = 0.25 the old one is
    // under half black, at 0.5 the new one under full black, at 0.75 under half again.
    if (t < 0.5f) {
        if (out_) out_->visit(ctx);
        dark = t * 2.f;
    } else {
        in_->visit(ctx);
        dark = (1.f - t) * 2.f;
    }
    const Size s = getContentSize();
    ctx.renderer.fillRect({0.f, 0.f, s.width, s.height}, ctx.toPixels, Color4B{0, 0, 0, unitToByte(dark)});
}

// --- move in from the left

std::shared_ptr<TransitionMoveInL> TransitionMoveInL::create(float duration, std::shared_ptr<Scene> scene) {
    auto t = std::make_shared<TransitionMoveInL>();
    if (!t->initWithDuration(duration, std::move(scene))) return nullptr;
    return t;
}

void TransitionMoveInL::drawTransition(const DrawContext& ctx, float t) {
    if (out_) out_->visit(ctx);
    // The new scene starts one full width to the left and ends in place: with a width of 960, t =
    // 0.25 gives -720. It is drawn second, so it slides over the old one.
    const float offset = -getContentSize().width * (1.f - t);
    in_->visit(DrawContext{ctx.renderer, ctx.toPixels * AffineTransform::translation(offset, 0.f), ctx.parentOpacity,
                           ctx.parentColor});
}

// --- tiles fading toward the top-right corner

std::shared_ptr<TransitionFadeTR> TransitionFadeTR::create(float duration, std::shared_ptr<Scene> scene) {
    auto t = std::make_shared<TransitionFadeTR>();
    if (!t->initWithDuration(duration, std::move(scene))) return nullptr;
    return t;
}

void TransitionFadeTR::drawTransition(const DrawContext& ctx, float t) {
    // The new scene goes down first and shows wherever a tile of the old one has shrunk or gone.
    in_->visit(ctx);
    if (!out_) return;
    auto& renderer = ctx.renderer;
    const Size frame = renderer.frameSize();
    const int fw = static_cast<int>(frame.width), fh = static_cast<int>(frame.height);
    if (fw <= 0 || fh <= 0) return;
    // The target is kept between frames and made anew only when the frame size changes.
    if (!target_ || target_->width() != fw || target_->height() != fh) target_ = renderer.createRenderTarget(fw, fh);
    if (!target_) {
        // No render targets: the old scene simply gives way halfway.
        if (t < 0.5f) out_->visit(ctx);
        return;
    }
    renderer.setRenderTarget(target_);
    const Size s = getContentSize();
    // The target still holds the last frame's picture; black wipes it and fills the parts the old
    // scene doesn't paint.
    renderer.fillRect({0.f, 0.f, s.width, s.height}, ctx.toPixels, Color4B::BLACK);
    out_->visit(ctx);
    // The tiles must go to the screen, not into the texture they are read from.
    renderer.setRenderTarget(nullptr);

    // The wave starts at the bottom-left tile and ends at the top-right one;
    // each tile shrinks and fades over the last 40% of its own share of time.
    constexpr int kColumns = 16;
    constexpr float kTileTime = 0.4f;
    // Chosen to keep tiles nearly square: 1280 x 720 gives 9 rows of 80 x 80 tiles. A very flat
    // frame still gets one row.
    const int rows = std::max(1, static_cast<int>(std::lround(kColumns * frame.height / frame.width)));
    const float tw = frame.width / kColumns, th = frame.height / static_cast<float>(rows);
    const float span = static_cast<float>(kColumns + rows - 2);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const float wave = span > 0.f ? static_cast<float>(col + row) / span : 0.f;
            // A tile starts to go at wave * 0.6 and takes 0.4: the first runs from 0 to 0.4, one
            // with wave 0.5 from 0.3 to 0.7, the last from 0.6 to 1.
            const float gone = std::clamp((t - wave * (1.f - kTileTime)) / kTileTime, 0.f, 1.f);
            const float k = 1.f - gone;
            if (k <= 0.f) continue;
            const float x0 = static_cast<float>(col) * tw;
            const float top = frame.height - static_cast<float>(row + 1) * th;  // rows count from the bottom
            const float cx = x0 + tw * 0.5f, cy = top + th * 0.5f;
            // Flips the y axis and places the shrunken tile around its own centre: at k = 0.5 an
            // 80 wide tile is drawn 40 wide, starting 20 left of the centre.
            const AffineTransform toPixels{1.f, 0.f, 0.f, -1.f, cx - tw * k * 0.5f, cy + th * k * 0.5f};
            renderer.drawTexture(*target_, Rect{x0, top, tw, th}, Size{tw * k, th * k}, toPixels,
                                 Color4B{255, 255, 255, unitToByte(k)}, BlendMode::Alpha);
        }
    }
}

}  // namespace engine
