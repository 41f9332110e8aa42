// Per-frame updates and timers. Removal only unlists and marks; the lists
// are swept after the frame, or outside one once the removed make up half of
// them, so call-backs may schedule and unschedule anything, themselves
// included, and tearing down a large tree stays linear.
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame times arrive as floats; sixty of them may fall a hair short of a
// second. Far below one frame, so it never moves a firing by a frame.
constexpr double kEpsilon = 1e-5;
}  // namespace

const Scheduler::Target* Scheduler::find(void* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

bool Scheduler::initialPause(void* target, bool requested) const {
    const Target* t = find(target);
    if (!t) return requested;
    if (!t->timers.empty()) return t->timers.front()->paused;
    return t->update ? t->update->paused : requested;
}

void Scheduler::retire(Timer& t, std::vector<Callback>& dead) {
    if (t.removed) return;
    t.removed = true;
    ++retired_;
    auto it = targets_.find(t.target);
    if (it != targets_.end()) {
        auto& list = it->second.timers;
        list.erase(std::remove(list.begin(), list.end(), &t), list.end());
    }
    if (!updating_) dead.push_back(std::move(t.cb));
}

void Scheduler::retire(Update& u, std::vector<Callback>& dead) {
    if (u.removed) return;
    u.removed = true;
    ++retired_;
    auto it = targets_.find(u.target);
    if (it != targets_.end() && it->second.update == &u) it->second.update = nullptr;
    if (!updating_) dead.push_back(std::move(u.cb));
}

void Scheduler::dropTargetIfEmpty(void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second.timers.empty() && !it->second.update) targets_.erase(it);
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!cb) return;
    std::vector<Callback> dead;
    const bool startPaused = initialPause(target, paused);
    Target& entry = targets_[target];
    // A new schedule under the same key starts over; the old one is dropped
    // (safely, even from inside its own call-back).
    for (size_t i = entry.timers.size(); i-- > 0;)
        if (entry.timers[i]->key == key) retire(*entry.timers[i], dead);
    auto t = std::make_unique<Timer>();
    t->cb = std::move(cb);
    t->target = target;
    t->key = key;
    t->interval = std::isfinite(interval) ? std::max(0.f, interval) : 0.0;
    t->delay = std::isfinite(delay) ? std::max(0.f, delay) : 0.0;
    t->repeat = repeat;
    t->paused = startPaused;
    t->delayDone = t->delay <= 0.0;
    entry.timers.push_back(t.get());
    timers_.push_back(std::move(t));
    compact(false);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Callback> dead;
    auto& timers = it->second.timers;
    for (size_t i = timers.size(); i-- > 0;)
        if (timers[i]->key == key) retire(*timers[i], dead);
    dropTargetIfEmpty(target);
    compact(false);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Callback> dead;
    Target& entry = it->second;
    while (!entry.timers.empty()) retire(*entry.timers.back(), dead);
    if (entry.update) retire(*entry.update, dead);
    targets_.erase(it);
    compact(false);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    const Target* t = find(target);
    return t && std::any_of(t->timers.begin(), t->timers.end(), [&](const Timer* timer) { return timer->key == key; });
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused) {
    if (!cb) return;
    std::vector<Callback> dead;
    const bool startPaused = initialPause(target, paused);
    Target& entry = targets_[target];
    if (entry.update) retire(*entry.update, dead);
    auto u = std::make_unique<Update>();
    u->cb = std::move(cb);
    u->target = target;
    u->priority = priority;
    u->paused = startPaused;
    entry.update = u.get();
    // After every update of the same or a lower priority: equal priorities
    // keep the order of scheduling.
    auto at =
        std::upper_bound(updates_.begin(), updates_.end(), priority,
                         [](int p, const std::unique_ptr<Update>& other) { return p < other->priority; });
    updates_.insert(at, std::move(u));
    compact(false);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second.update) return;
    std::vector<Callback> dead;
    retire(*it->second.update, dead);
    dropTargetIfEmpty(target);
    compact(false);
}

void Scheduler::pauseTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Timer* t : it->second.timers) t->paused = true;
    if (it->second.update) it->second.update->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Timer* t : it->second.timers) t->paused = false;
    if (it->second.update) it->second.update->paused = false;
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
    // Unlisted before the call, so the call-back sees itself unscheduled and
    // may schedule the same key anew.
    if (t.repeat != kRepeatForever && t.timesRun > t.repeat) {
        std::vector<Callback> none;  // within a frame nothing is released here
        void* const target = t.target;
        retire(t, none);
        dropTargetIfEmpty(target);
    }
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
    compact(true);
}

void Scheduler::compact(bool always) {
    if (updating_ || retired_ == 0) return;
    if (!always && retired_ * 2 < timers_.size() + updates_.size()) return;
    retired_ = 0;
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
