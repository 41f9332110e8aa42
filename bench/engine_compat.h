// The benchmarks build against older revisions of the engine too (bench/compare
// measures one against another), whose core carried the headless backends,
// filled an empty backend by itself and did not name its backends.
#pragma once

#include "engine/engine.h"

#if __has_include("headless/headless_engine.h")
#include "headless/headless_engine.h"
#define LM_BENCH_NAMED_BACKENDS 1
#else
namespace engine {
inline void fillHeadless(EngineConfig&) {}
}  // namespace engine
#define LM_BENCH_NAMED_BACKENDS 0
#endif
