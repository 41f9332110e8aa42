// Per-frame updates and timers. Removal only marks; the lists are swept
// after the frame (or at once when no update is running), so call-backs may
// schedule and unschedule anything, themselves included.
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame times arrive as floats; sixty of them may fall a hair short of a
// second. Far below one frame, so it never moves a firing by a frame.
constexpr double kEpsilon = 1e-5;
}  // namespace

bool Scheduler::initialPause(void* target, bool requested) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target) return t->paused;
    for (const auto& u : updates_)
        if (!u->removed && u->target == target) return u->paused;
    return requested;
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!cb) return;
    const bool startPaused = initialPause(target, paused);
    // A new schedule under the same key starts over; the old one is dropped
    // (safely, even from inside its own call-back).
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) t->removed = true;
    auto t = std::make_unique<Timer>();
    t->cb = std::move(cb);
    t->target = target;
    t->key = key;
    t->interval = std::isfinite(interval) ? std::max(0.f, interval) : 0.0;
    t->delay = std::isfinite(delay) ? std::max(0.f, delay) : 0.0;
    t->repeat = repeat;
    t->paused = startPaused;
    t->delayDone = t->delay <= 0.0;
    timers_.push_back(std::move(t));
    compact();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) t->removed = true;
    compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->removed = true;
    for (auto& u : updates_)
        if (u->target == target) u->removed = true;
    compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::unique_ptr<Timer>& t) {
        return !t->removed && t->target == target && t->key == key;
    });
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused) {
    if (!cb) return;
    const bool startPaused = initialPause(target, paused);
    for (auto& u : updates_)
        if (!u->removed && u->target == target) u->removed = true;
    auto u = std::make_unique<Update>();
    u->cb = std::move(cb);
    u->target = target;
    u->priority = priority;
    u->paused = startPaused;
    // After every update of the same or a lower priority: equal priorities
    // keep the order of scheduling.
    auto at =
        std::upper_bound(updates_.begin(), updates_.end(), priority,
                         [](int p, const std::unique_ptr<Update>& other) { return p < other->priority; });
    updates_.insert(at, std::move(u));
    compact();
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updates_)
        if (u->target == target) u->removed = true;
    compact();
}

void Scheduler::pauseTarget(void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
    for (auto& u : updates_)
        if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
    for (auto& u : updates_)
        if (u->target == target) u->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    return initialPause(target, false);
}

void Scheduler::fire(Timer& t) {
    const double due = t.delayDone ? t.interval : t.delay;
    if (t.elapsed + kEpsilon < due) return;
    const double since = t.elapsed;
    if (due <= 0.0) {
        t.elapsed = 0.0;
    } else {
        // Keep the remainder so the next firing is measured from the exact
        // due time, not from this frame.
        t.elapsed -= due;
        if (t.interval > 0.0 && t.elapsed + kEpsilon >= t.interval)
            t.elapsed = std::fmod(t.elapsed, t.interval);
        if (t.interval <= 0.0) t.elapsed = 0.0;
    }
    t.delayDone = true;
    ++t.timesRun;
    // Marked before the call, so the call-back sees itself unscheduled and
    // may schedule the same key anew.
    if (t.repeat != kRepeatForever && t.timesRun > t.repeat) t.removed = true;
    t.cb(static_cast<float>(since));
}

void Scheduler::update(float dt) {
    if (updating_) return;  // no nested frames
    updating_ = true;
    if (dt < 0.f) dt = 0.f;
    total_ += dt;

    // What is scheduled during this frame waits for the next one.
    frameUpdates_.clear();
    for (const auto& u : updates_) frameUpdates_.push_back(u.get());
    for (Update* u : frameUpdates_)
        if (!u->removed && !u->paused) u->cb(dt);
    frameUpdates_.clear();

    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        Timer& t = *timers_[i];
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        fire(t);
    }
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    if (updating_) return;
    // Call-backs die only after the lists are consistent: their captures may
    // free nodes whose clean-up unschedules here again.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    for (auto& t : timers_)
        if (t->removed) deadTimers.push_back(std::move(t));
    for (auto& u : updates_)
        if (u->removed) deadUpdates.push_back(std::move(u));
    timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
    updates_.erase(std::remove(updates_.begin(), updates_.end(), nullptr), updates_.end());
}

}  // namespace engine
