/*
 * Works out from a child's answers how well each item is known. add feeds an answer into two
 * separate estimates: one chance that the item is known (known, level, masteredSince) and a
 * weighted set of hypotheses about strength and learning rate (skill, skillSample). Answers should
 * come oldest first, since each step fades the stored state from the last answer to the new one.
 * Reading changes nothing: the fading up to `now` is worked out anew at each call.
 */
#include "shell/Mastery.h"

#include <algorithm>
#include <cmath>

#include "shell/Learner.h"

namespace {

constexpr double kDay = 24 * 3600.0;

}  // namespace

Mastery Mastery::of(const std::vector<Answer>& answers, Params params) {
    Mastery m(params);
    for (const auto& a : answers) m.add(a);
    return m;
}

double Mastery::decayed(double p, double dt) const {
    if (dt <= 0) return p;
    return params_.prior + (p - params_.prior) * std::exp2(-dt / (params_.halfLifeDays * kDay));
}

// The share of a strength left since the last answer. With a positive stabilityGrowth, more
// answers stretch the time scale, so a practised item fades more slowly.
double Mastery::fade(const State& s, double now) const {
    if (s.answers == 0 || now <= s.time) return 1.0;
    return std::exp(-(now - s.time) / kDay / (params_.stabilityDays * (1 + params_.stabilityGrowth * s.answers)));
}

void Mastery::addSkill(State& s, const Answer& a) const {
    const size_t rates = params_.rateGrid.size();
    if (s.k.empty()) {
        // Each pair of start strength and learning rate is one hypothesis, laid out start by
        // start, so h % rates finds the rate: with 3 rates, h = 4 is start 1, rate 1, counted from
        // 0.
        for (size_t i = 0; i < params_.startGrid.size(); ++i)
            for (size_t j = 0; j < rates; ++j) {
                s.weight.push_back(params_.startWeight[i] / static_cast<double>(rates));
                s.k.push_back(params_.startGrid[i]);
            }
    }
    const double f = fade(s, a.time), guess = 1.0 / a.options, slip = params_.skillSlip;
    double total = 0;
    for (size_t h = 0; h < s.k.size(); ++h) {
        const double k = s.k[h] * f;
        // Weighted by how well the hypothesis foretold the answer. With k 0.5, slip 0.1 and 4
        // options the factor is 0.575 for right, 0.425 for wrong.
        s.weight[h] *= a.right ? k * (1 - slip) + (1 - k) * guess : k * slip + (1 - k) * (1 - guess);
        s.k[h] = k + (a.right ? 1.0 : params_.wrongTeaches) * params_.rateGrid[h % rates] * (1 - k);
        total += s.weight[h];
    }
    // Kept summing to 1, so that no weight sinks out of reach after many answers.
    if (total > 0)
        for (auto& w : s.weight) w /= total;
}

void Mastery::add(const Answer& a) {
    if (a.options < 2 || a.item.empty()) return;  // a card view, or no real choice
    auto [it, fresh] = items_.try_emplace(a.item);
    State& s = it->second;
    if (fresh) s.p = params_.prior;
    double p = decayed(s.p, a.time - s.time);
    const double guess = 1.0 / a.options, slip = params_.slip;
    // A right answer counts for more when guessing is harder: from 0.5 with slip 0.1 it gives 0.78
    // with 4 options but 0.64 with 2, before the learning step.
    p = a.right ? p * (1 - slip) / (p * (1 - slip) + (1 - p) * guess)
                : p * slip / (p * slip + (1 - p) * (1 - guess));
    p += (1 - p) * params_.learn;
    // Asked of the faded old estimate: a mastery that held keeps its date, one that lapsed
    // meanwhile gets a new one on return.
    const bool wasMastered = s.masteredAt >= 0 && decayed(s.p, a.time - s.time) >= params_.mastered;
    addSkill(s, a);  // before the time and count move on: its fading runs from the last answer
    s.p = p;
    s.time = a.time;
    ++s.answers;
    if (p >= params_.mastered) {
        if (!wasMastered) s.masteredAt = a.time;
    } else {
        s.masteredAt = -1;
    }

    if (!a.right && !a.choice.empty() && a.choice != a.item) {
        // Ordered as strings, so taking "5" for "7" and "7" for "5" count as one pair.
        const auto key = a.item < a.choice ? std::make_pair(a.item, a.choice) : std::make_pair(a.choice, a.item);
        PairState& ps = pairs_[key];
        ps.weight = ps.weight * std::exp2(-std::max(0.0, a.time - ps.time) / (params_.halfLifeDays * kDay)) + 1.0;
        ps.time = a.time;
    }
}

double Mastery::known(const std::string& item, double now) const {
    const auto it = items_.find(item);
    return it == items_.end() ? params_.prior : decayed(it->second.p, now - it->second.time);
}

double Mastery::skill(const std::string& item, double now) const {
    const auto it = items_.find(item);
    double mean = 0;
    if (it == items_.end() || it->second.k.empty()) {
        for (size_t i = 0; i < params_.startGrid.size(); ++i) mean += params_.startWeight[i] * params_.startGrid[i];
        return mean;
    }
    const State& s = it->second;
    for (size_t h = 0; h < s.k.size(); ++h) mean += s.weight[h] * s.k[h];
    return mean * fade(s, now);
}

// Draws one hypothesis by weight, with u from 0 to 1: weights 0.2, 0.5, 0.3 and u 0.6 pick the
// second. The last takes what rounding leaves.
double Mastery::skillSample(const std::string& item, double u, double now) const {
    const auto it = items_.find(item);
    if (it == items_.end() || it->second.k.empty()) {
        for (size_t i = 0; i + 1 < params_.startGrid.size(); ++i)
            if ((u -= params_.startWeight[i]) < 0) return params_.startGrid[i];
        return params_.startGrid.empty() ? params_.prior : params_.startGrid.back();
    }
    const State& s = it->second;
    size_t h = 0;
    while (h + 1 < s.k.size() && (u -= s.weight[h]) >= 0) ++h;
    return s.k[h] * fade(s, now);
}

Mastery::Level Mastery::level(const std::string& item, double now) const {
    if (answers(item) == 0) return Level::Unseen;
    const double p = known(item, now);
    if (p >= params_.mastered) return Level::Mastered;
    return p < params_.weak ? Level::Weak : Level::Learning;
}

int Mastery::answers(const std::string& item) const {
    const auto it = items_.find(item);
    return it == items_.end() ? 0 : it->second.answers;
}

double Mastery::lastAnswer(const std::string& item) const {
    const auto it = items_.find(item);
    return it == items_.end() ? 0 : it->second.time;
}

std::vector<std::string> Mastery::masteredSince(double since, double now) const {
    std::vector<std::string> out;
    for (const auto& [item, s] : items_)
        if (s.masteredAt >= since && known(item, now) >= params_.mastered) out.push_back(item);
    return out;
}

std::vector<Mastery::Pair> Mastery::confusedPairs(double now, size_t most) const {
    std::vector<Pair> out;
    // Each stored weight is as of its own last mistake, so all are faded to `now` before they are
    // compared.
    for (const auto& [key, ps] : pairs_) {
        const double w = ps.weight * std::exp2(-std::max(0.0, now - ps.time) / (params_.halfLifeDays * kDay));
        out.push_back({key.first, key.second, w});
    }
    std::stable_sort(out.begin(), out.end(), [](const Pair& a, const Pair& b) { return a.weight > b.weight; });
    if (out.size() > most) out.resize(most);
    return out;
}

// 28 letters heard, 28 seen, 84 with harakat and 84 with tanwin make 224 items, built once on the
// first call.
const std::vector<std::string>& Mastery::allItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int l = 1; l <= 28; ++l) v.push_back(Learner::letterItem(l));
        for (int l = 1; l <= 28; ++l) v.push_back(Learner::shapeItem(l));
        for (int m = 0; m < 3; ++m)
            for (int l = 1; l <= 28; ++l) v.push_back(Learner::harakatItem(l, m));
        for (int m = 0; m < 3; ++m)
            for (int l = 1; l <= 28; ++l) v.push_back(Learner::tanwinItem(l, m));
        return v;
    }();
    return items;
}
