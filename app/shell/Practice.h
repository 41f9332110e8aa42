// "Latihan": questions drawn from what one child does not know yet.
//
// Each draw takes either a focus item or a review item:
// - focus: the few items being learnt now (`workingSet`): the weakest ones
//   already met, then new ones in teaching order, and any item the child has
//   confused with one of those;
// - review: items already mastered, the one practised longest ago first, so
//   that what is known comes back at growing gaps as it fades (the model's
//   forgetting brings an item back into focus when it falls below mastery).
// The mix keeps the child succeeding: a focus item is drawn while the
// session's expected success (from the model: p(1-slip) + (1-p)/options)
// stays at or above `targetRight`, a review item when it would fall below.
// The last `gap` items drawn are not drawn again if anything else can be.
// The games and the learner simulator of the benchmarks use the same draws.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/Mastery.h"

class Practice {
public:
    // low..high, both included.
    using RandomIn = std::function<int(int low, int high)>;
    struct Options {
        int choices = 3;         // options of each question, for the expected success
        int workingSet = 3;
        int learntStreak = 8;   // right answers in a row that move an item to review
        int reviewEvery = 3;    // a due review at least every this many draws
        int gap = 2;
        double targetRight = 0.72;  // below it, a sure review comes next
    };

    // `items`: the game's items in teaching order.
    Practice(std::vector<std::string> items, Options options);

    std::string next(const Mastery& mastery, double now, const RandomIn& randomIn);
    // `count` different items of `pool` to offer beside `item`: the ones it is
    // most confused with first, then others at random.
    std::vector<std::string> others(const std::string& item, int count, const std::vector<std::string>& pool,
                                    const Mastery& mastery, double now, const RandomIn& randomIn) const;

    // The answer to the item drawn last came: right or not.
    void answered(bool right);
    // The session's success: its answers once there are a few, else what the model expects.
    double successSoFar() const;
    // How long after its last answer a mastered item with `streak` right answers in a row is due again.
    static double reviewAfter(int streak);

    // Expected success of the draws so far (0 before any).
    double expectedRight() const { return draws_ ? expectedSum_ / draws_ : 0.0; }
    int reviews() const { return reviews_; }
    int draws() const { return draws_; }

    // Whether the child chose "Latihan" on the level screen (rather than a level).
    static bool chosen;

private:
    double expected(const Mastery& m, const std::string& item, double now) const;
    bool recent(const std::string& item) const;

    std::vector<std::string> items_;
    Options options_;
    std::deque<std::string> recent_;
    double expectedSum_ = 0;
    int draws_ = 0;
    int reviews_ = 0;
    int answered_ = 0;
    int rights_ = 0;
};
