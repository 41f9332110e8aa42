// The engine's one shared uniform random generator; seedable, so a headless
// run with a fixed seed repeats exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Uniform integer in [min, max], both inclusive.
    int range(int min, int max);
    // Uniform real in [0, 1).
    float unit();
    // Uniform real in [-1, 1).
    float minus1to1() { return unit() * 2.f - 1.f; }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
