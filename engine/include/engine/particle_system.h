// Particle system loaded from a property list in the format of
// engine/FORMATS.md. Particles are born at the emitter (the node's position)
// and live in the parent's space, so a moving emitter leaves a trail; spreads
// draw from the engine's shared random generator. Depends on node.h, plist.h
// and the current engine's files, textures and random generator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class Value;

// Everything the file describes, with the format's defaults.
struct ParticleConfig {
    std::string texture;
    int maxParticles = 100;
    float duration = -1.f;  // seconds of emission, -1 = forever
    float emissionRate = -1.f;  // per second; negative = maxParticles / life
    float life = 1.f, lifeVar = 0.f;
    float angle = 90.f, angleVar = 0.f;
    float speed = 100.f, speedVar = 0.f;
    Vec2 gravity;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    Vec2 posVar;
    float startSize = 0.f, startSizeVar = 0.f, endSize = -1.f, endSizeVar = 0.f;
    float startSpin = 0.f, startSpinVar = 0.f, endSpin = 0.f, endSpinVar = 0.f;
    Color4F startColor{1.f, 1.f, 1.f, 1.f}, startColorVar{0.f, 0.f, 0.f, 0.f};
    Color4F endColor{1.f, 1.f, 1.f, 1.f}, endColorVar{0.f, 0.f, 0.f, 0.f};
    bool additive = false;
    bool autoRemove = true;

    // Reads a parsed document; false (with `error` set) when it is not one.
    static bool fromValue(const Value& root, ParticleConfig& out, std::string& error);
    // Particles per second actually used.
    float rate() const;
};

class ParticleSystem : public Node {
public:
    // A missing or bad file gives an empty system (with a warning naming the
    // file) that never emits and, with auto-removal, leaves at its first update.
    static std::shared_ptr<ParticleSystem> create(const std::string& plistPath);
    static std::shared_ptr<ParticleSystem> create(const ParticleConfig& config);

    ParticleSystem();
    bool init() override;
    bool initWithFile(const std::string& plistPath);
    bool initWithConfig(const ParticleConfig& config);

    // Starts emitting afresh: the live particles go, the duration restarts.
    void resetSystem();
    // Stops emitting; the live particles play out.
    void stopSystem();
    // Emitting now.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const ParticleConfig& getConfig() const { return config_; }
    void setAutoRemoveOnFinish(bool autoRemove) { config_.autoRemove = autoRemove; }
    // Seconds of emission counted from the start; -1 = forever.
    void setDuration(float seconds) { config_.duration = seconds; }
    // Particles per second; negative = maxParticles / life.
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    // Replaces the file's blending (its "additive" flag) for this system.
    void setBlendMode(BlendMode mode) { blend_ = mode; hasBlend_ = true; }
    BlendMode getBlendMode() const;
    const TexturePtr& getTexture() const { return texture_; }

    struct Particle {
        Vec2 pos;     // parent space
        Vec2 origin;  // where the emitter was at birth (radial and tangential pulls)
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float size = 0, sizeDelta = 0;  // per second
        float spin = 0, spinDelta = 0;
        Color4F color, colorDelta;
        float timeLeft = 0;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

    void update(float dt) override;
    void onEnter() override;
    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "ParticleSystem"; }
    std::string picturePath() const override { return config_.texture; }

private:
    void emit();

    ParticleConfig config_;
    TexturePtr texture_;
    std::vector<Particle> particles_;
    float emitCounter_ = 0.f;
    float elapsed_ = 0.f;
    bool active_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    bool hasBlend_ = false;
};

}  // namespace engine
