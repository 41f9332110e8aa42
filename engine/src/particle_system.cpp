/*
 * Reads a particle effect from a plist, then emits, moves and draws its particles. fromValue fills
 * a ParticleConfig, initWithConfig stores it with its texture, and resetSystem starts emission, so
 * the configuration has to be in place before the reset. An update emits first, then ages and
 * moves the particles, and last detaches the node once emission is over and none are left.
 * Particles live in the parent's space, so moving the node changes where new ones are born and
 * leaves those in flight alone.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/color_bytes.h"
#include "engine/engine.h"
#include "engine/plist.h"
#include "format_file.h"

namespace engine {

namespace {

constexpr const char* kFormat = "lm-particle-1";
// Room for the particles is taken up front: a bad count must not ask for gigabytes.
constexpr int64_t kMostParticles = 100000;

// An absent key succeeds and leaves out as it was, which keeps the default colour. All four
// entries are checked before out is written, so a bad array cannot leave it half changed. The
// numbers are not limited to 0..1 here; emit clamps them.
bool readColor(const Value& dict, const char* key, Color4F& out, std::string& error) {
    const Value& v = dict[key];
    if (v.isNull()) return true;
    if (v.type() != Value::Type::Array || v.size() != 4) {
        error = std::string(key) + ": expected an array of 4 numbers";
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!v[i].isNumber()) {
            error = std::string(key) + ": expected an array of 4 numbers";
            return false;
        }
    }
    out = {v[0].asFloat(), v[1].asFloat(), v[2].asFloat(), v[3].asFloat()};
    return true;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// base ± var, uniformly, from the engine's shared generator.
float spread(float base, float var) {
    // No variance means no draw from the shared generator, so how many random numbers a particle
    // uses depends on its configuration. With base 90 and var 10 the result lies between 80 and
    // 100.
    if (var == 0.f) return base;
    return base + var * Engine::get().random().minus1to1();
}

}  // namespace

// Everything is collected in a local copy that reaches out only at the end, so a refused document
// leaves the caller's configuration unchanged. Keys without a value in the document fall back to
// the defaults given here.
bool ParticleConfig::fromValue(const Value& root, ParticleConfig& out, std::string& error) {
    if (!detail::checkFormat(root, kFormat, error)) return false;
    ParticleConfig c;
    auto num = [&root](const char* key, float fallback) { return root[key].asFloat(fallback); };
    c.texture = root["texture"].asString();
    // The name comes from the document, so it is checked before it can be used for loading. An
    // empty name is allowed: the system then has no texture and draw returns at once.
    if (!c.texture.empty() && !FileUtils::staysInsideResources(c.texture)) {
        error = "texture \"" + c.texture + "\" lies outside the resource tree";
        return false;
    }
    // Read as 64 bits and range-checked before narrowing: 4294967297 is refused here, where a cast
    // to a 32-bit int would have turned it into 1.
    const int64_t maxParticles = root["maxParticles"].asInt(c.maxParticles);
    if (maxParticles < 1 || maxParticles > kMostParticles) {
        error = "maxParticles must be 1 to " + std::to_string(kMostParticles);
        return false;
    }
    c.maxParticles = static_cast<int>(maxParticles);
    c.duration = num("duration", c.duration);
    c.emissionRate = num("emissionRate", c.emissionRate);
    c.life = num("life", c.life);
    c.lifeVar = num("lifeVar", c.lifeVar);
    c.angle = num("angle", c.angle);
    c.angleVar = num("angleVar", c.angleVar);
    c.speed = num("speed", c.speed);
    c.speedVar = num("speedVar", c.speedVar);
    c.gravity = {num("gravityX", 0.f), num("gravityY", 0.f)};
    c.radialAccel = num("radialAccel", 0.f);
    c.radialAccelVar = num("radialAccelVar", 0.f);
    c.tangentialAccel = num("tangentialAccel", 0.f);
    c.tangentialAccelVar = num("tangentialAccelVar", 0.f);
    c.posVar = {num("posVarX", 0.f), num("posVarY", 0.f)};
    c.startSize = num("startSize", c.startSize);
    c.startSizeVar = num("startSizeVar", 0.f);
    c.endSize = num("endSize", c.endSize);
    c.endSizeVar = num("endSizeVar", 0.f);
    c.startSpin = num("startSpin", 0.f);
    c.startSpinVar = num("startSpinVar", 0.f);
    c.endSpin = num("endSpin", 0.f);
    c.endSpinVar = num("endSpinVar", 0.f);
    if (!readColor(root, "startColor", c.startColor, error) || !readColor(root, "startColorVar", c.startColorVar, error) ||
        !readColor(root, "endColor", c.endColor, error) || !readColor(root, "endColorVar", c.endColorVar, error))
        return false;
    c.additive = root["additive"].asBool(false);
    c.autoRemove = root["autoRemove"].asBool(true);
    // The negated comparisons also refuse a NaN life, which fails any ordering test. Life 0 with
    // lifeVar 0.5 passes, since some particles can then live; life -1 with lifeVar 0.5 tops out at
    // -0.5 and is refused.
    if (!(c.life > 0.f) && !(c.life + c.lifeVar > 0.f)) {
        error = "life must be above 0";
        return false;
    }
    out = c;
    return true;
}

// A negative emissionRate asks for a derived rate that keeps the system about full: 100 particles
// living 2 seconds give 50 a second. A result of 0 makes update skip emission, and the life test
// prevents a division by zero.
float ParticleConfig::rate() const {
    if (emissionRate >= 0.f) return emissionRate;
    return life > 0.f ? static_cast<float>(maxParticles) / life : 0.f;
}

// The result of initWithFile is not looked at, so a file that fails to load still gives the caller
// a node, one without particles.
std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistPath) {
    auto p = makeNode<ParticleSystem>();
    p->initWithFile(plistPath);
    return p;
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const ParticleConfig& config) {
    auto p = makeNode<ParticleSystem>();
    p->initWithConfig(config);
    return p;
}

ParticleSystem::ParticleSystem() = default;

bool ParticleSystem::init() { return Node::init(); }

bool ParticleSystem::initWithFile(const std::string& plistPath) {
    ParticleConfig config;
    const bool read = detail::loadFormatFile(Engine::get().files(), plistPath, "particle file",
                                             [&config](const Value& root, std::string& error) {
                                                 return ParticleConfig::fromValue(root, config, error);
                                             });
    if (!read) return true;  // warned; an empty system leaves at once
    return initWithConfig(config);
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    config_ = config;
    texture_ = config_.texture.empty() ? nullptr : Engine::get().textures().addImage(config_.texture);
    particles_.clear();
    // A configuration handed straight to create has not passed the range check in fromValue. The
    // clamp keeps a negative count from becoming a huge size_t and bounds the reservation, while
    // config_ keeps the count as given.
    particles_.reserve(static_cast<size_t>(std::clamp<int64_t>(config_.maxParticles, 0, kMostParticles)));
    resetSystem();
    return true;
}

// Can be called again to restart the effect: live particles are dropped and the duration counts
// from zero.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0.f;
    // A count of zero or less leaves the system inactive, so update does not reach its cast of
    // maxParticles to size_t with a negative number.
    active_ = config_.maxParticles > 0;
    // The first particle comes on the first update, not one interval later.
    const float r = config_.rate();
    // Same expression as the interval in update, so the test there holds even when the first dt is
    // 0.
    emitCounter_ = r > 0.f ? 1.f / r : 0.f;
}

// Ends emission and nothing else: live particles go on until their time runs out, and update may
// then remove the node.
void ParticleSystem::stopSystem() { active_ = false; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // again after a clean-up when re-attached
}

// Rolls the start and end values once and stores the difference per second of life, so update
// needs only a multiplication by dt. The caller checks that there is room.
void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    // The birth position is kept per particle, because radial and tangential acceleration are
    // measured from it even after the node has moved.
    p.origin = getPosition();
    p.pos = p.origin + Vec2{spread(0.f, c.posVar.x), spread(0.f, c.posVar.y)};
    // Life 1 with lifeVar 2 can roll below zero. The floor keeps the divisions by timeLeft further
    // down finite.
    p.timeLeft = std::max(spread(c.life, c.lifeVar), 1e-3f);
    const float radians = spread(c.angle, c.angleVar) * std::numbers::pi_v<float> / 180.f;
    p.velocity = Vec2{std::cos(radians), std::sin(radians)} * spread(c.speed, c.speedVar);
    p.radialAccel = spread(c.radialAccel, c.radialAccelVar);
    p.tangentialAccel = spread(c.tangentialAccel, c.tangentialAccelVar);
    p.size = std::max(spread(c.startSize, c.startSizeVar), 0.f);
    // An endSize of exactly -1 means the particle keeps its start size, and endSizeVar is then
    // ignored. Otherwise a particle going from 32 to 0 in 2 seconds gets a sizeDelta of -16.
    const float endSize = c.endSize == -1.f ? p.size : std::max(spread(c.endSize, c.endSizeVar), 0.f);
    p.sizeDelta = (endSize - p.size) / p.timeLeft;
    p.spin = spread(c.startSpin, c.startSpinVar);
    p.spinDelta = (spread(c.endSpin, c.endSpinVar) - p.spin) / p.timeLeft;
    // Both ends are clamped before the difference is taken, so the blend between them stays within
    // 0..1 apart from rounding.
    const Color4F s{clamp01(spread(c.startColor.r, c.startColorVar.r)), clamp01(spread(c.startColor.g, c.startColorVar.g)),
                    clamp01(spread(c.startColor.b, c.startColorVar.b)), clamp01(spread(c.startColor.a, c.startColorVar.a))};
    const Color4F e{clamp01(spread(c.endColor.r, c.endColorVar.r)), clamp01(spread(c.endColor.g, c.endColorVar.g)),
                    clamp01(spread(c.endColor.b, c.endColorVar.b)), clamp01(spread(c.endColor.a, c.endColorVar.a))};
    p.color = s;
    p.colorDelta = {(e.r - s.r) / p.timeLeft, (e.g - s.g) / p.timeLeft, (e.b - s.b) / p.timeLeft,
                    (e.a - s.a) / p.timeLeft};
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        const float r = config_.rate();
        if (r > 0.f) {
            const float interval = 1.f / r;
            emitCounter_ += dt;
            // Time left over is carried to the next frame: at 50 a second the interval is 0.02, so
            // a counter of 0.05 emits two particles and keeps about 0.01.
            while (emitCounter_ >= interval && particles_.size() < static_cast<size_t>(config_.maxParticles)) {
                emit();
                emitCounter_ -= interval;
            }
            // A full system does not save up a burst for when room frees.
            emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // Tested after emission, so a duration of 0 still lets one update emit. A negative
        // duration runs until stopSystem is called.
        if (config_.duration >= 0.f && elapsed_ >= config_.duration) stopSystem();
    }

    // A dead particle is overwritten by the last one, which avoids shifting the rest but does not
    // keep their order. The index stays put so that the particle moved in is also updated in this
    // pass.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0.f) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial = p.pos - p.origin;
        const float len = radial.length();
        // A particle still at its origin has no direction to be pushed in; the zero vector avoids
        // dividing by a zero length.
        radial = len > 0.f ? radial / len : Vec2{};
        // Radial turned by a quarter: (1, 0) becomes (0, 1).
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel = config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity changes before position, so the move below already uses this frame's
        // acceleration.
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
        p.size = std::max(p.size + p.sizeDelta * dt, 0.f);
        p.spin += p.spinDelta * dt;
        p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
                   p.color.a + p.colorDelta.a * dt};
        ++i;
    }

    // Has to stay last: detaching may release the last owner of this node, after which no member
    // may be touched.
    if (!active_ && particles_.empty() && config_.autoRemove && getParent()) removeFromParent();
}

// A blend mode set on the node wins over the additive flag from the configuration.
BlendMode ParticleSystem::getBlendMode() const {
    if (hasBlend_) return blend_;
    return config_.additive ? BlendMode::Additive : BlendMode::Alpha;
}

void ParticleSystem::draw(const DrawContext& ctx) {
    if (!texture_ || particles_.empty() || ctx.parentOpacity == 0) return;
    // Particles are in the parent's space: undo the node's own transform.
    const AffineTransform own = getNodeToParentTransform();
    // A node scaled to nothing has no inverse transform. The negated test also stops on NaN.
    if (!(std::fabs(own.a * own.d - own.b * own.c) > 1e-6f)) return;
    // For a node moved to (100, 50) the inverse shifts by (-100, -50), which cancels the same
    // shift inside toPixels.
    const AffineTransform parentToPixels = ctx.toPixels * own.inverse();
    const Rect src{Vec2{}, texture_->size()};
    const BlendMode blend = getBlendMode();
    for (const Particle& p : particles_) {
        if (p.size <= 0.f) continue;
        const Color4B c = modulateColor(unitToColor(p.color), ctx.parentColor, ctx.parentOpacity);
        if (c.a == 0) continue;
        const float radians = p.spin * std::numbers::pi_v<float> / 180.f;
        const float cs = std::cos(radians), sn = std::sin(radians);
        // Clockwise spin about the particle's middle, as node rotation.
        const AffineTransform rotate{cs, -sn, sn, cs, 0.f, 0.f};
        // Applied from right to left: centre the square on the origin, rotate it, move it to the
        // particle, then go to pixels. A size of 32 is first shifted by -16 both ways.
        const AffineTransform t = parentToPixels * AffineTransform::translation(p.pos.x, p.pos.y) * rotate *
                                  AffineTransform::translation(-p.size * 0.5f, -p.size * 0.5f);
        // The quad is square, whatever the proportions of the texture.
        ctx.renderer.drawTexture(*texture_, src, {p.size, p.size}, t, c, blend);
    }
}

}  // namespace engine
