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

void Mastery::add(const Answer& a) {
    if (a.options < 2 || a.item.empty()) return;  // a card view, or no real choice
    auto [it, fresh] = items_.try_emplace(a.item);
    State& s = it->second;
    if (fresh) s.p = params_.prior;
    double p = decayed(s.p, a.time - s.time);
    const double guess = 1.0 / a.options, slip = params_.slip;
    p = a.right ? p * (1 - slip) / (p * (1 - slip) + (1 - p) * guess)
                : p * slip / (p * slip + (1 - p) * (1 - guess));
    p += (1 - p) * params_.learn;
    const bool wasMastered = s.masteredAt >= 0 && decayed(s.p, a.time - s.time) >= params_.mastered;
    s.p = p;
    s.time = a.time;
    ++s.answers;
    s.streak = a.right ? s.streak + 1 : 0;
    s.bestStreak = std::max(s.bestStreak, s.streak);
    s.recentWrong += params_.recentWeight * ((a.right ? 0.0 : 1.0) - s.recentWrong);
    if (p >= params_.mastered) {
        if (!wasMastered) s.masteredAt = a.time;
    } else {
        s.masteredAt = -1;
    }

    if (!a.right && !a.choice.empty() && a.choice != a.item) {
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

int Mastery::streak(const std::string& item) const {
    const auto it = items_.find(item);
    return it == items_.end() ? 0 : it->second.streak;
}

double Mastery::recentWrong(const std::string& item) const {
    const auto it = items_.find(item);
    return it == items_.end() ? 0.5 : it->second.recentWrong;
}

int Mastery::bestStreak(const std::string& item) const {
    const auto it = items_.find(item);
    return it == items_.end() ? 0 : it->second.bestStreak;
}

std::vector<std::string> Mastery::masteredSince(double since, double now) const {
    std::vector<std::string> out;
    for (const auto& [item, s] : items_)
        if (s.masteredAt >= since && known(item, now) >= params_.mastered) out.push_back(item);
    return out;
}

std::vector<Mastery::Pair> Mastery::confusedPairs(double now, size_t most) const {
    std::vector<Pair> out;
    for (const auto& [key, ps] : pairs_) {
        const double w = ps.weight * std::exp2(-std::max(0.0, now - ps.time) / (params_.halfLifeDays * kDay));
        out.push_back({key.first, key.second, w});
    }
    std::stable_sort(out.begin(), out.end(), [](const Pair& a, const Pair& b) { return a.weight > b.weight; });
    if (out.size() > most) out.resize(most);
    return out;
}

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
