#include "shell/StoredKeys.h"

#include <cstdint>
#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

namespace keys {

std::string belajar(int module) { return "belajar" + _Helper::ToString(module); }
std::string bermain(int gameButton) { return "bermain" + _Helper::ToString(gameButton); }

}  // namespace keys

namespace {

// Stored integers are 32 bits: a sum past either end stops there instead of wrapping.
int saturatingAdd(int a, int b) {
    // Widened to 64 bits before adding, so the sum itself cannot overflow: 2147483647 + 1 is
    // computed exactly, then held at 2147483647.
    const int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace

// Only computes the next value; incrementCounter is what writes it.
int counterPlusOne(const std::string& key) {
    return saturatingAdd(engine::Engine::get().settings().getIntegerForKey(key), 1);
}

void incrementCounter(const std::string& key) {
    // The plays are worked out from the counters as they were before anything changes them.
    usage::takeOverOldCounters();
    engine::Engine::get().settings().setIntegerForKey(key, counterPlusOne(key));
}

void storeGameStatistics(const std::string& game, int score, int count) {
    auto& store = engine::Engine::get().settings();
    const std::string best = "tertinggi_" + game;
    const std::string total = "total_" + game;
    const std::string jml = "jml_" + game;
    const std::string avg = "rata2_" + game;

    const int storedBest = store.getIntegerForKey(best);
    store.setIntegerForKey(best, score > storedBest ? score : storedBest);
    store.setIntegerForKey(total, saturatingAdd(store.getIntegerForKey(total), score));
    // The count is overwritten with the caller's value, not added to, unlike the total above.
    store.setIntegerForKey(jml, count);

    // Read back after the writes, so the average includes this game. The division is between
    // integers and drops the fraction: total 50 over 3 games stores 16.0.
    const int t = store.getIntegerForKey(total);
    const int n = store.getIntegerForKey(jml);
    // A count of 0 can only come from a tampered store; an average of 0 beats a crash.
    store.setDoubleForKey(avg, n != 0 ? static_cast<double>(t / n) : 0.0);

    engine::log("jml: %i", store.getIntegerForKey(jml));
    engine::log("total: %i", store.getIntegerForKey(total));
    engine::log("rata2: %f", store.getDoubleForKey(avg));
}
