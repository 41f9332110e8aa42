// Headless engine definitions for tests, benchmarks and tools: the headless
// backends and services named outright, since the engine takes no default.
// Limitations: those of the backends (no pixels, text sizes estimated,
// sounds only timed, links and host calls go nowhere). Depends on the
// engine core and the other headless files only.
#pragma once

#include "engine/engine.h"

namespace engine {

// Puts the headless backend or service into every slot of `config` that is
// still empty; slots already filled are kept.
void fillHeadless(EngineConfig& config);

}  // namespace engine
