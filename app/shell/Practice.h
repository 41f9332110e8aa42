// "Latihan": questions drawn from what one child does not know yet.
//
// Each draw looks at the items already met, the first new one in teaching
// order (while fewer than `learning` of the met ones are still weak), and
// any new one the child has taken a met item for (or the other way round).
// For each it draws a value from what the mastery model's skill estimate
// says the child may know of it (Thompson sampling) and takes the lowest:
// the item most likely to lag behind, while items the model is unsure of
// come up often enough to learn where the child stands. Since a
// known item's skill fades between sessions, more slowly the more it was
// practised, it comes back at growing gaps, as in spaced repetition.
// A new item is drawn when its prior guess comes out lower than those of
// the met ones, so new items come faster to a child who knows the first.
//
// The mix keeps the child succeeding: while the session's success is below
// `targetRight` (once there are `after` answers), the draw is a sure one: the
// least known item the child is still expected to answer right with chance
// `sure`, or failing that the best known.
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
        int choices = 3;  // options of each question, for the expected success
        int gap = 2;
        double targetRight = 0.72;  // below it, a sure item comes next
        double sure = 0.75;
        int after = 3;  // answers of the session before its success counts
        int learning = 3;       // new items wait while this many met ones are still weak
        double weak = 0.5;      // skill below which an item is still weak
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
    // The session's success: its answers once there are a few, else taken to be on target.
    double successSoFar() const;

    // Expected success of the draws so far, from the skill estimate (0 before any).
    double expectedRight() const { return draws_ ? expectedSum_ / draws_ : 0.0; }
    // Draws made sure ones to keep the session's success up.
    int sureDraws() const { return sure_; }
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
    int sure_ = 0;
    int answered_ = 0;
    int rights_ = 0;
};
