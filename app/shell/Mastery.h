// What one child knows, item by item, from their answers: Bayesian knowledge
// tracing with forgetting.
//
// Each item (a letter heard, a letter seen, a letter with each harakat and
// each tanwin; see Learner.h) has a chance p that the child knows it, `prior`
// before any answer. An answer among n options is evidence weighed by how
// likely it is either way: a child who knows the item answers right unless
// they slip (`slip`); one who does not still hits it by chance 1/n. So
//   right: p' = p(1-slip) / (p(1-slip) + (1-p)/n)
//   wrong: p' = p slip / (p slip + (1-p)(1-1/n))
// and after the answer some is learnt from it: p'' = p' + (1-p') learn.
// A right answer among three thus moves p further than one among two.
// Between answers what is known fades back towards the prior with a
// half-life (`halfLifeDays`), so answers long ago count less:
//   p(t) = prior + (p - prior) 2^(-dt / halfLife).
// Card views are no evidence. An item is mastered at `mastered` or above.
//
// That chance moves fast: four right answers among three master an item,
// which is what a parent's view wants. Latihan plans with a second, slower
// estimate, skill(): how sure the child is of the item, as a chance k of
// answering from knowledge. It grows with each answer at the child's own
// pace for that item, k' = k + (1-k) rate (a wrong answer, which the games
// do not correct, teaches `wrongTeaches` of that), and fades between
// answers, more slowly the more the item was practised:
//   k(t) = k exp(-days / (stabilityDays (1 + stabilityGrowth answers))).
// Neither the starting k nor the rate is known, so the estimate keeps a
// grid of both (`startGrid` with its prior weights, `rateGrid`), each point
// weighed by how likely it made every answer so far:
//   right: k(1-skillSlip) + (1-k)/n, wrong: k skillSlip + (1-k)(1-1/n).
//
// Wrong answers also name what the child took the item for: each pair of
// item and choice gathers a weight of 1 per wrong answer, fading with the
// same half-life.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/LearningStore.h"

struct MasteryParams {
    double prior = 0.1;
    double slip = 0.1;
    double learn = 0.15;
    double halfLifeDays = 14.0;
    double mastered = 0.9;
    double weak = 0.4;  // below: needs practice
    // The skill estimate: from hardly known to known already, and from about
    // a hundred answers to learn an item to a handful.
    std::vector<double> startGrid = {0.02, 0.1, 0.2, 0.3, 0.6, 0.95};
    std::vector<double> startWeight = {0.2, 0.2, 0.2, 0.2, 0.1, 0.1};
    std::vector<double> rateGrid = {0.025, 0.036, 0.051, 0.072, 0.1, 0.15, 0.21, 0.3};
    double wrongTeaches = 0.3;
    double skillSlip = 0.05;
    double stabilityDays = 8.0;
    double stabilityGrowth = 0.25;  // per answer of the item
};

class Mastery {
public:
    using Params = MasteryParams;
    enum class Level { Unseen, Weak, Learning, Mastered };
    struct Pair {
        std::string item, choice;  // the item asked and what was chosen instead (ordered by item)
        double weight = 0;
    };

    Mastery() = default;
    explicit Mastery(Params params) : params_(params) {}
    // Every answer of one child, oldest first.
    static Mastery of(const std::vector<Answer>& answers, Params params = {});

    // One more answer, no older than the last one added.
    void add(const Answer& answer);

    // The chance that the item is known at `now` (the prior if never answered).
    double known(const std::string& item, double now) const;
    Level level(const std::string& item, double now) const;
    // The skill estimate at `now`: its expected value, and one value drawn
    // from what it may be (`u` uniform in [0, 1)).
    double skill(const std::string& item, double now) const;
    double skillSample(const std::string& item, double u, double now) const;
    int answers(const std::string& item) const;
    // The time the item was last answered, 0 if never.
    double lastAnswer(const std::string& item) const;
    // Items mastered now whose latest climb to mastery came at `since` or later.
    std::vector<std::string> masteredSince(double since, double now) const;
    // The pairs most often confused, heaviest first (unordered: 5/7 and 7/5 are one pair).
    std::vector<Pair> confusedPairs(double now, size_t most) const;
    const Params& params() const { return params_; }

    // Every item of the model: 28 letters heard, 28 seen, 84 with harakat, 84 with tanwin.
    static const std::vector<std::string>& allItems();

private:
    struct State {
        double p = 0;
        double time = 0;
        int answers = 0;
        double masteredAt = -1;  // -1 while not mastered
        // The skill grid, start by rate: each point's weight and its k at `time`.
        std::vector<double> weight, k;
    };
    double decayed(double p, double dt) const;
    double fade(const State& s, double now) const;
    void addSkill(State& s, const Answer& a) const;
    Params params_;
    std::map<std::string, State> items_;
    struct PairState {
        double weight = 0;
        double time = 0;
    };
    std::map<std::pair<std::string, std::string>, PairState> pairs_;
};
