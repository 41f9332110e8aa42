// Per-frame updates and timed call-backs. Timers accumulate elapsed time
// without drift (a 1 s timer fires 60 times in 60 s of 1/60 s frames) and
// fire at most once per frame. A target's timers wait while it is paused.
//
// The engine steps its ActionManager as the very first per-frame update:
// scheduleUpdate(cb, &actionManager, INT_MIN, false) from the Engine's
// constructor; no other update may take INT_MIN.
//
// Anything may be scheduled or unscheduled from inside a call-back: what is
// added waits for the next frame, what is removed never runs again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    using Callback = std::function<void(float)>;

    // interval 0 = every frame; repeat = runs after the first; delay before the
    // first (0 = one interval). The call-back gets the time since its last run.
    // Scheduling a key again replaces its timer and starts its time afresh.
    // `paused` applies when the target has nothing scheduled yet; otherwise
    // the target keeps its current state. A frame longer than the interval
    // runs the timer once and drops the whole intervals it missed.
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Per-frame updates run before timers; lower priority first, then in the
    // order of scheduling. One per target: a second replaces the first.
    void scheduleUpdate(Callback cb, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Advances time by dt and runs what is due, in the order it was scheduled.
    void update(float dt);
    double totalTime() const { return total_; }

private:
    struct Timer {
        Callback cb;
        void* target = nullptr;
        std::string key;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, timesRun = 0;
        bool paused = false, removed = false, delayDone = false;
    };
    struct Update {
        Callback cb;
        void* target = nullptr;
        int priority = 0;
        bool paused = false, removed = false;
    };
    // What one target has scheduled, so that its calls never walk the others'.
    struct Target {
        std::vector<Timer*> timers;
        Update* update = nullptr;
    };
    // The paused state a new timer or update of `target` starts with.
    bool initialPause(void* target, bool requested) const;
    const Target* find(void* target) const;
    // Unlists a timer or update: it never runs again and is freed by a later
    // sweep. Outside a frame its call-back moves to `dead`, for the caller to
    // release once the lists are consistent (its captures may free nodes).
    void retire(Timer& t, std::vector<Callback>& dead);
    void retire(Update& u, std::vector<Callback>& dead);
    void dropTargetIfEmpty(void* target);
    void fire(Timer& t);
    // Frees what was retired. Outside a frame only once the retired make up
    // half the lists, so that tearing down n targets costs O(n) in all.
    void compact(bool always);

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;  // sorted by priority, stable
    std::vector<Update*> frameUpdates_;             // this frame's snapshot, reused: no allocation a frame
    std::unordered_map<void*, Target> targets_;
    size_t retired_ = 0;                            // retired entries still in the lists
    double total_ = 0;
    bool updating_ = false;
};

}  // namespace engine
