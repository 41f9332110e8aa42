#include "shell/UsageLog.h"

#include <algorithm>

#include "engine/engine.h"
#include "shell/StoredKeys.h"
#include "shell/_Helper.h"

namespace usage {

namespace {

// True once the plays were worked out from the game-button counters.
constexpr const char* kTakenOver = "main_dari_bermain";

engine::StoredSettings& store() { return engine::Engine::get().settings(); }

int stored(const std::string& key) { return std::max(0, store().getIntegerForKey(key)); }

}  // namespace

std::string playsKey(const std::string& game) { return "main_" + game; }
std::string bestKey(const std::string& game) { return "tertinggi_" + game; }
std::string lastKey(const std::string& game) { return "terakhir_" + game; }

void takeOverOldCounters() {
    if (store().getBoolForKey(kTakenOver)) return;
    // Until now a game-button counter also counted other things: "bermain1"
    // both the choice and the start of Play1, "bermain5" the starts of Play5,
    // "bermain6" those of Play6. Without replays that is b1 = 2 x plays of
    // Play1, b5 = Play3 + Play5 and b6 = Play5 + Play6 (= b3), so:
    int b[7] = {};
    for (int n = 1; n <= 6; ++n) b[n] = stored(keys::bermain(n));
    const int play5 = std::max(0, b[6] - b[3]);
    const int taken[6] = {b[1] - b[1] / 2, b[2], b[3], b[4], std::max(0, b[5] - play5), play5};
    for (size_t i = 0; i < kGames.size(); ++i)
        if (taken[i] > 0) store().setIntegerForKey(playsKey(kGames[i]), stored(playsKey(kGames[i])) + taken[i]);
    store().setBoolForKey(kTakenOver, true);
}

void countPlay(const std::string& game) {
    takeOverOldCounters();
    incrementCounter(playsKey(game));
    store().setIntegerForKey(lastKey(game), engine::Engine::get().today());
}

void recordScore(const std::string& game, int score) {
    if (score > store().getIntegerForKey(bestKey(game))) store().setIntegerForKey(bestKey(game), score);
}

int plays(const std::string& game) { return stored(playsKey(game)); }
int best(const std::string& game) { return stored(bestKey(game)); }
int lastPlayed(const std::string& game) { return stored(lastKey(game)); }

std::string dateText(int yyyymmdd) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                          "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    const int day = yyyymmdd % 100, month = yyyymmdd / 100 % 100, year = yyyymmdd / 10000;
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1) return "";
    return _Helper::ToString(day) + " " + kMonths[month - 1] + " " + _Helper::ToString(year);
}

}  // namespace usage
