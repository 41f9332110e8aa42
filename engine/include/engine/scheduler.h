// Per-frame updates and timed call-backs. Timers accumulate elapsed time
// without drift (a 1 s timer fires 60 times in 60 s of 1/60 s frames) and
// fire at most once per frame. A target's timers wait while it is paused.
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

    // interval 0 = every frame; repeat = runs after the first; delay before the first.
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Per-frame updates run before timers; lower priority first.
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
        void* target;
        std::string key;
        double interval, delay, elapsed = 0;
        unsigned repeat, timesRun = 0;
        bool paused, removed = false, delayDone = false;
    };
    struct Update {
        Callback cb;
        void* target;
        int priority;
        bool paused, removed = false;
    };
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    std::unordered_map<void*, bool> paused_;
    double total_ = 0;
    bool updating_ = false;
};

}  // namespace engine
