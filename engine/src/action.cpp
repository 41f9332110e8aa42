// Bases of every action: the target bookkeeping, the interval base that
// turns frame times into progress, and the instant base.
#include "engine/action.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
    running_ = true;
}

void Action::stop() {
    target_ = nullptr;
    running_ = false;
}

bool Action::isDone() const {
    return true;
}

// ---- ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    if (!(duration >= 0.f) || !std::isfinite(duration)) return false;
    duration_ = duration;
    elapsed_ = 0.0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    stepInterval(dt);
}

bool ActionInterval::isDone() const {
    return intervalDone();
}

float ActionInterval::getLeftover() const {
    return isDone() ? pastEnd() : 0.f;
}

void ActionInterval::advanceTo(float t) {
    const double goal = static_cast<double>(std::clamp(t, 0.f, 1.f)) * duration_;
    const double delta = goal - elapsed_;
    // At t = 1 a zero-length remainder (instant parts at the very end) still
    // has to run, so step even when no time is left.
    if (delta > 0.0 || (t >= 1.f && !isDone())) step(static_cast<float>(std::max(0.0, delta)));
}

// ---- ActionInstant

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
    leftover_ = 0.f;
}

void ActionInstant::step(float dt) {
    if (done_) return;
    // Marked first: the call-back may re-enter (stop its own node's actions).
    done_ = true;
    leftover_ = std::max(0.f, dt);
    update(1.f);
}

}  // namespace engine
