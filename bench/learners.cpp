// The learner simulator: simulated children play the question games once
// with the fixed levels and once with "Latihan", and the number of questions
// until each child knows every item is compared child by child.
//
// A simulated child has a hidden chance of knowing each item (most start
// low, a few are known already), learns from each question of an item
// (less from a wrong answer, which the games do not correct; some items
// are harder than others, and an item with a look-alike harder still), forgets
// between the daily sessions (more slowly the more an item was practised),
// slips now and then, and confuses some similar letters: not knowing an
// item with its look-alike among the options, they take the look-alike.
// A child knows everything when every hidden chance is at 0.9 or more.
//
// Fixed levels: one game a day, the three levels in turn, each question
// drawn as the games draw it: guess the reading asks 20 letters of the level,
// never the same twice running, each beside two other letters of it; guess
// the harakat asks any letter of the level with any of the three marks
// (the same one may come again) for as long as its 90 s clock runs, about 14
// questions at a child's pace. Latihan: the same games, their questions drawn
// by the app's own Practice from the app's own Mastery of the child's answers.
// Besides the questions until each child knows everything, the share of
// Latihan's games below 70 % right is printed: its mix must hold that band.
//
//   learners [--children N] [--seed S]     prints CSV
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "shell/Mastery.h"
#include "shell/Practice.h"

namespace {

constexpr double kDay = 24 * 3600.0;
constexpr double kSecondsPerQuestion = 6.0;
constexpr int kCap = 40000;
constexpr double kKnown = 0.9;

// Letters that look or sound alike (letter numbers).
const std::vector<std::pair<int, int>> kLookAlikes = {{2, 3},   {3, 4},   {2, 4},   {5, 6},   {6, 7},
                                                       {8, 9},   {10, 11}, {12, 13}, {14, 15}, {16, 17},
                                                       {18, 19}, {20, 21}, {6, 27},  {22, 21}, {14, 12}};

struct Scenario {
    const char* name;
    std::vector<std::string> items;                  // in teaching order
    std::vector<std::vector<std::string>> groups;    // the options a fixed level draws from
    bool marksOnly;                                  // options are the other marks of the letter
    int questionsPerGame;
    bool againAtOnce;                                // a level may ask the same item twice running
};

struct Child {
    std::vector<double> known;
    std::vector<int> practised;
    std::vector<int> lookAlike;  // per item, the index of the item it is taken for, -1 for none
    std::vector<double> ease;    // per item, how much faster or slower than the child's rate it is learnt
    double rate = 0.1;
    double stabilityDays = 10;
    double slip = 0.04;
};

Child makeChild(const Scenario& sc, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    Child c;
    const size_t n = sc.items.size();
    c.rate = 0.06 + 0.14 * u(rng);
    c.stabilityDays = 4 + 16 * u(rng);
    c.slip = 0.02 + 0.05 * u(rng);
    c.known.resize(n);
    c.practised.assign(n, 0);
    c.lookAlike.assign(n, -1);
    c.ease.resize(n);
    for (auto& e : c.ease) e = 0.5 + u(rng);
    for (auto& k : c.known) k = u(rng) < 0.1 ? 0.9 + 0.1 * u(rng) : 0.3 * u(rng);
    const auto indexOf = [&](const std::string& item) {
        return static_cast<int>(std::find(sc.items.begin(), sc.items.end(), item) - sc.items.begin());
    };
    if (sc.marksOnly) {
        // Kasrah and dummah (or their tanwin) taken for one another on some letters.
        for (size_t i = 0; i < n; ++i) {
            if (u(rng) > 0.3) continue;
            const std::string& item = sc.items[i];
            const std::string letter = item.substr(0, item.find_first_not_of("0123456789"));
            const std::string mark = item.substr(letter.size());
            if (mark == "i") c.lookAlike[i] = indexOf(letter + "u");
            if (mark == "u") c.lookAlike[i] = indexOf(letter + "i");
            if (mark == "a") c.lookAlike[i] = indexOf(letter + "i");
        }
    } else {
        for (const auto& [a, b] : kLookAlikes) {
            if (u(rng) > 0.5) continue;
            const int ia = indexOf(std::to_string(a)), ib = indexOf(std::to_string(b));
            if (c.lookAlike[ia] < 0) c.lookAlike[ia] = ib;
            if (c.lookAlike[ib] < 0) c.lookAlike[ib] = ia;
        }
    }
    // A look-alike gets in the way of learning either.
    for (size_t i = 0; i < n; ++i)
        if (c.lookAlike[i] >= 0) c.ease[i] *= 0.5;
    return c;
}

struct Run {
    int questions = 0;
    int right = 0;
    bool reached = false;
    int games = 0, gamesBelow70 = 0;  // whole games played, and those under 70 % right
};

// One question to the child: the answer's index among `options`, and what it leaves learnt.
int ask(Child& c, int item, const std::vector<int>& options, std::mt19937_64& rng, int& known) {
    std::uniform_real_distribution<double> u(0, 1);
    int chosen = item;
    if (u(rng) >= c.known[item]) {
        const bool lookAlikeShown =
            c.lookAlike[item] >= 0 && std::find(options.begin(), options.end(), c.lookAlike[item]) != options.end();
        if (lookAlikeShown && u(rng) < 0.7) {
            chosen = c.lookAlike[item];
        } else {
            chosen = options[static_cast<size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(options.size()) - 1)(rng))];
        }
    } else if (u(rng) < c.slip) {
        std::vector<int> wrong;
        for (int o : options)
            if (o != item) wrong.push_back(o);
        if (!wrong.empty()) chosen = wrong[static_cast<size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(wrong.size()) - 1)(rng))];
    }
    const bool wasKnown = c.known[item] >= kKnown;
    c.known[item] += (chosen == item ? 1.0 : 0.3) * c.rate * c.ease[item] * (1 - c.known[item]);
    ++c.practised[item];
    known += (c.known[item] >= kKnown) - wasKnown;
    return chosen;
}

void forget(Child& c, double days, int& known) {
    known = 0;
    for (size_t i = 0; i < c.known.size(); ++i) {
        c.known[i] *= std::exp(-days / (c.stabilityDays * (1 + 0.4 * c.practised[i])));
        known += c.known[i] >= kKnown;
    }
}

int countKnown(const Child& c) {
    return static_cast<int>(std::count_if(c.known.begin(), c.known.end(), [](double k) { return k >= kKnown; }));
}

// The options a game shows for `item`: the marks of its letter, or letters of `pool`.
std::vector<int> fixedOptions(const Scenario& sc, int item, const std::vector<int>& pool, std::mt19937_64& rng) {
    std::vector<int> options{item};
    if (sc.marksOnly) {
        const int base = item - item % 3;
        for (int k = 0; k < 3; ++k)
            if (base + k != item) options.push_back(base + k);
        return options;
    }
    while (options.size() < 3) {
        const int o = pool[static_cast<size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(pool.size()) - 1)(rng))];
        if (std::find(options.begin(), options.end(), o) == options.end()) options.push_back(o);
    }
    return options;
}

Run playFixed(const Scenario& sc, Child c, uint64_t seed) {
    std::mt19937_64 rng(seed);
    const size_t n = sc.items.size();
    std::vector<std::vector<int>> groups;
    for (const auto& g : sc.groups) {
        std::vector<int> idx;
        for (const auto& item : g)
            idx.push_back(static_cast<int>(std::find(sc.items.begin(), sc.items.end(), item) - sc.items.begin()));
        groups.push_back(idx);
    }
    Run r;
    int known = countKnown(c);
    for (int game = 0; r.questions < kCap; ++game) {
        if (game > 0) forget(c, 1.0, known);
        const auto& pool = groups[static_cast<size_t>(game) % groups.size()];
        int previous = -1;
        for (int q = 0; q < sc.questionsPerGame; ++q) {
            int item;
            do {
                item = pool[static_cast<size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(pool.size()) - 1)(rng))];
            } while (!sc.againAtOnce && item == previous && pool.size() > 1);
            previous = item;
            const auto options = fixedOptions(sc, item, pool, rng);
            r.right += ask(c, item, options, rng, known) == item;
            ++r.questions;
            if (known == static_cast<int>(n)) {
                r.reached = true;
                return r;
            }
        }
    }
    return r;
}

Run playLatihan(const Scenario& sc, Child c, uint64_t seed) {
    std::mt19937_64 rng(seed);
    const Practice::RandomIn randomIn = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    const size_t n = sc.items.size();
    std::vector<std::string> letters;
    for (int l = 1; l <= 28; ++l) letters.push_back(std::to_string(l));
    Mastery model;
    Run r;
    int known = countKnown(c);
    double now = 1e9;
    for (int game = 0; r.questions < kCap; ++game) {
        if (game > 0) {
            forget(c, 1.0, known);
            now += kDay;
        }
        Practice plan(sc.items, {});
        int rightThisGame = 0;
        for (int q = 0; q < sc.questionsPerGame; ++q) {
            const std::string itemName = plan.next(model, now, randomIn);
            const int item = static_cast<int>(std::find(sc.items.begin(), sc.items.end(), itemName) - sc.items.begin());
            std::vector<int> options{item};
            if (sc.marksOnly) {
                options = fixedOptions(sc, item, {}, rng);
            } else {
                for (const auto& o : plan.others(itemName, 2, letters, model, now, randomIn))
                    options.push_back(static_cast<int>(std::find(sc.items.begin(), sc.items.end(), o) - sc.items.begin()));
            }
            const int chosen = ask(c, item, options, rng, known);
            Answer a;
            a.time = now;
            a.item = itemName;
            a.choice = sc.items[static_cast<size_t>(chosen)];
            a.right = chosen == item;
            a.options = static_cast<int>(options.size());
            model.add(a);
            plan.answered(a.right);
            r.right += a.right;
            rightThisGame += a.right;
            ++r.questions;
            now += kSecondsPerQuestion;
            if (known == static_cast<int>(n)) {
                r.reached = true;
                return r;
            }
        }
        ++r.games;
        r.gamesBelow70 += rightThisGame < 0.7 * sc.questionsPerGame;
    }
    return r;
}

Scenario lettersScenario() {
    Scenario sc{"letters_heard", {}, {{}, {}, {}}, false, 20, false};
    for (int l = 1; l <= 28; ++l) {
        sc.items.push_back(std::to_string(l));
        sc.groups[l <= 9 ? 0 : l <= 18 ? 1 : 2].push_back(std::to_string(l));
    }
    return sc;
}

Scenario harakatScenario() {
    Scenario sc{"harakat", {}, {{}, {}, {}}, true, 14, true};
    static const char* const kMarks[] = {"a", "i", "u"};
    for (int l = 1; l <= 28; ++l)
        for (const char* m : kMarks) {
            sc.items.push_back(std::to_string(l) + m);
            sc.groups[l <= 9 ? 0 : l <= 18 ? 1 : 2].push_back(std::to_string(l) + m);
        }
    return sc;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int children = 200;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--children")) children = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    std::printf(
        "learners,children,fixed_median,latihan_median,fixed_mean,latihan_mean,ratio_of_means,goal,"
        "worst_child_ratio,children_worse_off,not_reached_fixed,not_reached_latihan,fixed_right,latihan_right,"
        "latihan_games_below_70\n");
    for (const Scenario& sc : {lettersScenario(), harakatScenario()}) {
        std::vector<double> fixed, latihan;
        double worst = 0, fixedRight = 0, latihanRight = 0, fixedQ = 0, latihanQ = 0;
        int worse = 0, missedFixed = 0, missedLatihan = 0, games = 0, gamesBelow = 0;
        for (int k = 0; k < children; ++k) {
            const uint64_t s = seed * 1000003u + static_cast<uint64_t>(k);
            const Child child = makeChild(sc, s);
            const Run f = playFixed(sc, child, s ^ 0x5eedULL);
            const Run l = playLatihan(sc, child, s ^ 0x1a7ULL);
            fixed.push_back(f.questions);
            latihan.push_back(l.questions);
            fixedRight += f.right;
            latihanRight += l.right;
            fixedQ += f.questions;
            latihanQ += l.questions;
            missedFixed += !f.reached;
            missedLatihan += !l.reached;
            games += l.games;
            gamesBelow += l.gamesBelow70;
            worst = std::max(worst, static_cast<double>(l.questions) / f.questions);
            worse += l.questions > f.questions;
        }
        double fm = 0, lm = 0;
        for (double x : fixed) fm += x;
        for (double x : latihan) lm += x;
        fm /= children;
        lm /= children;
        std::printf("%s,%d,%.0f,%.0f,%.1f,%.1f,%.3f,0.6,%.3f,%d,%d,%d,%.3f,%.3f,%.3f\n", sc.name, children,
                    median(fixed), median(latihan), fm, lm, lm / fm, worst, worse, missedFixed, missedLatihan,
                    fixedRight / fixedQ, latihanRight / latihanQ, games ? static_cast<double>(gamesBelow) / games : 0.0);
    }
    return 0;
}
