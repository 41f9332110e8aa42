// Particle descriptions: read on the parsed plist as the loader does, then
// a system made from what was read runs a few seconds.
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::World::get();
    const engine::PlistResult doc = engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    engine::ParticleConfig config;
    std::string error;
    if (!engine::ParticleConfig::fromValue(*doc.value, config, error)) return 0;
    auto ps = engine::ParticleSystem::create(config);
    for (int i = 0; i < 30; ++i) ps->update(i % 10 == 9 ? 1.f : 1.f / 60.f);
    if (ps->getParticleCount() > static_cast<size_t>(config.maxParticles)) std::abort();
    return 0;
}
