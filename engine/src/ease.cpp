// Easing curves and the ease wrappers that bend an interval action's t.
#include <cmath>

#include "action_step.h"
#include "engine/action.h"

namespace engine {

namespace ease {

namespace {
// The customary overshoot of the back curves (about 10 %).
constexpr double kBack = 1.70158;
// Half a turn of pi carries a sine or cosine from one end of its range to the middle, which is all
// the one-sided curves need; the two-sided curve uses the full pi below.
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// Every curve pins its ends, so an eased action lands exactly.

float backIn(float t) {
    // The bracket stays negative until x reaches 1.70158 / 2.70158, about 0.63, so the curve first
    // dips below zero: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. An inner action
    // must therefore accept t outside 0..1.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    const double x = t;
    return static_cast<float>(x * x * ((kBack + 1.0) * x - kBack));
}

float backOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // Shifted to -1..0, the cubic is backIn's mirrored through the centre: t = 0.5 gives about
    // 1.088, which is 1 - backIn(0.5).
    const double x = t - 1.0;
    return static_cast<float>(x * x * ((kBack + 1.0) * x + kBack) + 1.0);
}

float bounceOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // Four parabolic arcs, each peaking at 1, of shrinking height.
    constexpr double k = 7.5625;
    // k is w squared, so the first arc, k * x * x, reaches exactly 1 at x = 1 / w and joins the
    // next one without a jump.
    constexpr double w = 2.75;
    double x = t;
    if (x < 1.0 / w) return static_cast<float>(k * x * x);
    if (x < 2.0 / w) {
        // Centres x on this arc's lowest point. The arc is 0.5 / w wide to either side, which adds
        // 0.25 to the floor of 0.75 and meets its neighbours at 1. For t = 0.5, x becomes about
        // -0.045 and the result is 0.765625.
        x -= 1.5 / w;
        return static_cast<float>(k * x * x + 0.75);
    }
    if (x < 2.5 / w) {
        x -= 2.25 / w;
        return static_cast<float>(k * x * x + 0.9375);
    }
    // The last arc is only 0.125 / w wide to either side, adding 0.015625 at its edges, so it too
    // ends at 1.
    x -= 2.625 / w;
    return static_cast<float>(k * x * x + 0.984375);
}

float sineIn(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return static_cast<float>(1.0 - std::cos(t * kHalfPi));
}

float sineOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return static_cast<float>(std::sin(t * kHalfPi));
}

float sineInOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // Symmetric about the middle: f(1 - t) equals 1 - f(t), for example 0.146 at 0.25 and 0.854 at
    // 0.75. That is why EaseSineInOut can serve as its own reverse.
    return static_cast<float>(0.5 * (1.0 - std::cos(t * kPi)));
}

}  // namespace ease

// ---- EaseAction

bool EaseAction::initWithAction(ActionIntervalPtr inner) {
    // The wrapper takes over the inner duration, so both cover the same time. A null inner, such
    // as a failed intervalCopy, is refused here, and each create() turns that into a null result.
    if (!inner || !initWithDuration(inner->getDuration())) return false;
    inner_ = std::move(inner);
    return true;
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    if (inner_->isRunning()) inner_->stop();
    ActionInterval::stop();
}

void EaseAction::update(float t) {
    // The inner action is driven by the bent t alone; it never keeps time of its own here.
    inner_->update(curve(t));
}

bool EaseAction::runsOutsideCode() const {
    return inner_->runsOutsideCode();
}

namespace {

// Yields null when the action is null or not an interval; the callers pass that on to create() or
// test for it.
ActionIntervalPtr intervalCopy(ActionPtr a) {
    return std::dynamic_pointer_cast<ActionInterval>(std::move(a));
}

// Played backwards, a curve f becomes 1 - f(1 - t). The declared wrappers
// pair up that way; bounce-out has no declared partner, so its reverse is
// this one.
class MirroredEase : public EaseAction {
public:
    using Curve = float (*)(float);
    static std::shared_ptr<MirroredEase> create(ActionIntervalPtr inner, Curve base, bool mirrored) {
        auto e = std::make_shared<MirroredEase>();
        if (!e->initWithAction(std::move(inner))) return nullptr;
        detail::ActionStep::mark(*e);
        e->base_ = base;
        e->mirrored_ = mirrored;
        return e;
    }
    ActionPtr clone() const override { return create(intervalCopy(inner_->clone()), base_, mirrored_); }
    // Reverses the inner action and flips the flag, so reversing twice brings back the base curve.
    ActionPtr reverse() const override { return create(intervalCopy(inner_->reverse()), base_, !mirrored_); }

protected:
    // Mirroring keeps the ends pinned, since 1 - base(1) is 0 and 1 - base(0) is 1. With
    // bounceOut, t = 0.5 gives 1 - 0.765625 = 0.234375.
    float curve(float t) const override { return mirrored_ ? 1.f - base_(1.f - t) : base_(t); }

private:
    Curve base_ = nullptr;
    bool mirrored_ = false;
};

}  // namespace

// ReverseExpr is expanded inside reverse(), where it may use the local `back`, the inner action
// already reversed and known not to be null.
#define ENGINE_DEFINE_EASE(Name, fn, ReverseExpr)                 \
    std::shared_ptr<Name> Name::create(ActionIntervalPtr inner) { \
        auto e = std::make_shared<Name>();                        \
        if (!e->initWithAction(std::move(inner))) return nullptr; \
        detail::ActionStep::mark(*e);                             \
        return e;                                                 \
    }                                                             \
    ActionPtr Name::clone() const {                               \
        return create(intervalCopy(inner_->clone()));             \
    }                                                             \
    ActionPtr Name::reverse() const {                             \
        ActionIntervalPtr back = intervalCopy(inner_->reverse()); \
        if (!back) return nullptr;                                \
        return ReverseExpr;                                       \
    }                                                             \
    float Name::curve(float t) const {                            \
        return ease::fn(t);                                       \
    }

ENGINE_DEFINE_EASE(EaseBackIn, backIn, EaseBackOut::create(back))
ENGINE_DEFINE_EASE(EaseBackOut, backOut, EaseBackIn::create(back))
ENGINE_DEFINE_EASE(EaseBounceOut, bounceOut, MirroredEase::create(back, &ease::bounceOut, true))
ENGINE_DEFINE_EASE(EaseSineIn, sineIn, EaseSineOut::create(back))
ENGINE_DEFINE_EASE(EaseSineOut, sineOut, EaseSineIn::create(back))
ENGINE_DEFINE_EASE(EaseSineInOut, sineInOut, EaseSineInOut::create(back))
#undef ENGINE_DEFINE_EASE

}  // namespace engine
