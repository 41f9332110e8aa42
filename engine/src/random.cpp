#include "engine/random.h"

#include <limits>

namespace engine {

// The mapping from raw 64-bit draws to ranges is written out here rather than
// taken from <random>'s distributions, whose results differ between standard
// libraries: a fixed seed must give the same run with GCC and clang.
int Random::range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min)) + 1;
    // Reject the top partial block so every value is equally likely.
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
    uint64_t draw = gen_();
    while (draw >= limit) draw = gen_();
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float Random::unit() {
    // 24 bits: every value is exactly representable and strictly below 1.
    return static_cast<float>(gen_() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace engine
