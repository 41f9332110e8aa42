#include "shell/Practice.h"

#include <algorithm>
#include <cmath>

bool Practice::chosen = false;

Practice::Practice(std::vector<std::string> items, Options options) : items_(std::move(items)), options_(options) {}

double Practice::expected(const Mastery& m, const std::string& item, double now) const {
    const double p = m.known(item, now);
    return p * (1 - m.params().slip) + (1 - p) / std::max(1, options_.choices);
}

bool Practice::recent(const std::string& item) const {
    return std::find(recent_.begin(), recent_.end(), item) != recent_.end();
}

double Practice::reviewAfter(int streak) {
    // Half a day after five right answers in a row, twice as long with every
    // further one: four days once an item has been learnt (eight in a row).
    // Shorter first gaps did worse in the learner simulator.
    return 43200.0 * std::exp2(std::min(12, std::max(0, streak - 5)));
}

void Practice::answered(bool right) {
    ++answered_;
    rights_ += right ? 1 : 0;
}

double Practice::successSoFar() const {
    // Until a few answers have come in, the session is taken to be on target.
    return answered_ >= 5 ? static_cast<double>(rights_) / answered_ : 1.0;
}

std::string Practice::next(const Mastery& m, double now, const RandomIn& randomIn) {
    if (items_.empty()) return "";
    const double masteredAt = m.params().mastered;
    std::vector<std::string> met, fresh, review;
    for (const auto& item : items_) {
        if (m.answers(item) == 0)
            fresh.push_back(item);
        else if (m.bestStreak(item) < options_.learntStreak || m.known(item, now) < m.params().weak)
            met.push_back(item);
        else
            review.push_back(item);
    }
    std::stable_sort(met.begin(), met.end(),
                     [&](const std::string& a, const std::string& b) { return m.known(a, now) < m.known(b, now); });
    std::vector<std::string> focus(met.begin(), met.begin() + std::min<size_t>(met.size(), options_.workingSet));
    for (size_t i = 0; focus.size() < static_cast<size_t>(options_.workingSet) && i < fresh.size(); ++i)
        focus.push_back(fresh[i]);
    // What the child takes these items for is learnt beside them.
    for (const auto& pair : m.confusedPairs(now, 4)) {
        const bool inFocus = std::find(focus.begin(), focus.end(), pair.item) != focus.end() ||
                             std::find(focus.begin(), focus.end(), pair.choice) != focus.end();
        if (!inFocus || pair.weight < 1.0) continue;
        for (const auto& x : {pair.item, pair.choice})
            if (std::find(items_.begin(), items_.end(), x) != items_.end() &&
                std::find(focus.begin(), focus.end(), x) == focus.end() && m.known(x, now) < masteredAt)
                focus.push_back(x);
    }
    // Due reviews (their time has come, or the model sees them fading), the
    // weakest first; any review, the best known first, for a sure success.
    std::vector<std::pair<double, std::string>> due, easy, weakest;
    for (const auto& item : review) {
        const double p = m.known(item, now);
        if (p < masteredAt || now - m.lastAnswer(item) >= reviewAfter(m.streak(item))) due.push_back({p, item});
        easy.push_back({-p, item});
        weakest.push_back({p, item});
    }
    std::stable_sort(due.begin(), due.end());
    std::stable_sort(easy.begin(), easy.end());
    std::stable_sort(weakest.begin(), weakest.end());
    const auto firstNotRecent = [&](const std::vector<std::pair<double, std::string>>& v) {
        for (const auto& [key, item] : v)
            if (!recent(item)) return item;
        return std::string();
    };
    std::vector<std::string> focusNow;
    for (const auto& x : focus)
        if (!recent(x)) focusNow.push_back(x);
    if (focusNow.empty()) focusNow = focus;

    const bool wantEasy = successSoFar() < options_.targetRight;
    const bool reviewTurn = draws_ % options_.reviewEvery == options_.reviewEvery - 1 || focusNow.empty();
    std::string pick;
    bool isReview = true;
    if (wantEasy) pick = firstNotRecent(easy);
    if (pick.empty() && reviewTurn) pick = firstNotRecent(due);
    if (pick.empty() && !focusNow.empty()) {
        pick = focusNow[static_cast<size_t>(randomIn(0, static_cast<int>(focusNow.size()) - 1))];
        isReview = false;
    }
    if (pick.empty()) pick = firstNotRecent(weakest);
    if (pick.empty()) pick = items_[static_cast<size_t>(randomIn(0, static_cast<int>(items_.size()) - 1))];
    reviews_ += isReview ? 1 : 0;
    expectedSum_ += expected(m, pick, now);
    ++draws_;
    recent_.push_back(pick);
    while (static_cast<int>(recent_.size()) > std::max(0, std::min(options_.gap, static_cast<int>(items_.size()) - 1)))
        recent_.pop_front();
    return pick;
}

std::vector<std::string> Practice::others(const std::string& item, int count, const std::vector<std::string>& pool,
                                          const Mastery& m, double now, const RandomIn& randomIn) const {
    std::vector<std::string> out;
    const auto take = [&](const std::string& x) {
        if (static_cast<int>(out.size()) < count && x != item && std::find(out.begin(), out.end(), x) == out.end() &&
            std::find(pool.begin(), pool.end(), x) != pool.end())
            out.push_back(x);
    };
    for (const auto& pair : m.confusedPairs(now, 64)) {
        if (pair.item == item) take(pair.choice);
        if (pair.choice == item) take(pair.item);
    }
    std::vector<std::string> rest;
    for (const auto& x : pool)
        if (x != item && std::find(out.begin(), out.end(), x) == out.end()) rest.push_back(x);
    while (static_cast<int>(out.size()) < count && !rest.empty()) {
        const size_t i = static_cast<size_t>(randomIn(0, static_cast<int>(rest.size()) - 1));
        out.push_back(rest[i]);
        rest.erase(rest.begin() + static_cast<long>(i));
    }
    return out;
}
