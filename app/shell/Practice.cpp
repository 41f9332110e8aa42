/*
 * Chooses the next question and its wrong options from a Mastery model passed in on each call; the
 * session's own state is the recent draws and the tallies. next() gathers candidates, sets aside
 * recent ones, takes either a sure item or the one with the lowest sampled skill, and records the
 * draw. The caller reports each result through answered(), whose tally decides which way the
 * following draw goes.
 */
#include "shell/Practice.h"

#include <algorithm>
#include <cmath>

bool Practice::chosen = false;

Practice::Practice(std::vector<std::string> items, Options options) : items_(std::move(items)), options_(options) {}

double Practice::expected(const Mastery& m, const std::string& item, double now) const {
    const double k = m.skill(item, now);
    // With k = 0.6, a slip of 0.05 and three choices this is 0.6 * 0.95 + 0.4 / 3 = 0.70. The max
    // keeps a count of 0 from dividing by zero.
    return k * (1 - m.params().skillSlip) + (1 - k) / std::max(1, options_.choices);
}

bool Practice::recent(const std::string& item) const {
    return std::find(recent_.begin(), recent_.end(), item) != recent_.end();
}

void Practice::answered(bool right) {
    ++answered_;
    rights_ += right ? 1 : 0;
}

double Practice::successSoFar() const {
    // Until a few answers have come in, the session is taken to be on target.
    return answered_ >= options_.after ? static_cast<double>(rights_) / answered_ : 1.0;
}

std::string Practice::next(const Mastery& m, double now, const RandomIn& randomIn) {
    if (items_.empty()) return "";
    const auto ours = [&](const std::string& x) { return std::find(items_.begin(), items_.end(), x) != items_.end(); };
    std::vector<std::string> candidates;
    int weak = 0;
    for (const auto& item : items_)
        weak += m.answers(item) > 0 && m.skill(item, now) < options_.weak;
    // A new item joins when the met ones leave room for it, one at a time in teaching order.
    bool newTaken = weak >= options_.learning;
    for (const auto& item : items_) {
        if (m.answers(item) > 0) {
            candidates.push_back(item);
        } else if (!newTaken && !recent(item)) {
            candidates.push_back(item);
            newTaken = true;
        }
    }
    // A new item the child takes a met one for is learnt beside it.
    for (const auto& pair : m.confusedPairs(now, 8))
        for (const auto& x : {pair.item, pair.choice})
            if (m.answers(x) == 0 && ours(x) && std::find(candidates.begin(), candidates.end(), x) == candidates.end())
                candidates.push_back(x);

    std::vector<std::string> open;
    for (const auto& x : candidates)
        if (!recent(x)) open.push_back(x);
    if (open.empty()) open = candidates;

    std::string pick;
    if (successSoFar() < options_.targetRight) {
        // Both start outside the range of a chance, so the first fitting item replaces them. With
        // expected values 0.60, 0.78 and 0.90 and `sure` at 0.75, 0.78 is taken; if 0.60 were the
        // only one, it would be taken as the best.
        double weakest = 2, best = -1;
        std::string sureOne, bestOne;
        for (const auto& x : open) {
            const double e = expected(m, x, now);
            if (e >= options_.sure && e < weakest) {
                weakest = e;
                sureOne = x;
            }
            if (e > best) {
                best = e;
                bestOne = x;
            }
        }
        pick = sureOne.empty() ? bestOne : sureOne;
        sure_ += pick.empty() ? 0 : 1;
    }
    if (pick.empty()) {
        double lowest = 2;
        for (const auto& x : open) {
            // randomIn gives whole numbers, so u runs from 0 to 0.999999 and stays below 1, as
            // skillSample requires.
            const double k = m.skillSample(x, randomIn(0, 999999) / 1e6, now);
            if (k < lowest) {
                lowest = k;
                pick = x;
            }
        }
    }
    // Still empty when there was no candidate, as with `learning` at 0 and nothing answered yet.
    if (pick.empty()) pick = items_.front();
    expectedSum_ += expected(m, pick, now);
    ++draws_;
    recent_.push_back(pick);
    // At most one fewer than the items is remembered, so that one stays free to draw: with gap 2,
    // two items keep 1 and a single item keeps 0.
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
    // A pair may hold `item` on either side, so both are tried; the heaviest pairs come first and
    // so get the places first.
    for (const auto& pair : m.confusedPairs(now, 64)) {
        if (pair.item == item) take(pair.choice);
        if (pair.choice == item) take(pair.item);
    }
    std::vector<std::string> rest;
    for (const auto& x : pool)
        if (x != item && std::find(out.begin(), out.end(), x) == out.end()) rest.push_back(x);
    // Each pick is taken out of `rest`; a pool that is too small gives fewer than `count`.
    while (static_cast<int>(out.size()) < count && !rest.empty()) {
        const size_t i = static_cast<size_t>(randomIn(0, static_cast<int>(rest.size()) - 1));
        out.push_back(rest[i]);
        rest.erase(rest.begin() + static_cast<long>(i));
    }
    return out;
}
