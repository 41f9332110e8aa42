// Particle systems: the file format and its defaults, emission over the
// duration, removal once the last particle has died, particles left behind
// in the parent's space, motion, spreads from the shared seeded generator,
// and bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/particle_system.h"
#include "engine/plist.h"
#include "scratch.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// One particle a second that stays put and lives 5 s.
ParticleConfig still() {
    ParticleConfig c;
    c.texture = "widgets/dot8.png";
    // Ten a second living 5 s makes at most about 50 at once, so the cap stays out of the way
    // unless a test lowers it.
    c.maxParticles = 50;
    // One particle every 0.1 s. The counts in the tests rest on this: 0.3 s gives 3 and 1 s gives
    // 10. Changing it means reworking those numbers.
    c.emissionRate = 10.f;
    c.life = 5.f;
    // Without speed a particle stays exactly where it was born, so positions can be compared with
    // ==.
    c.speed = 0.f;
    c.startSize = 8.f;
    return c;
}

// Holds the system so that it can be inspected after it removed itself.
struct ParticleScene {
    // Declared first and therefore destroyed last: the reference to the system is given up while
    // the engine still exists.
    Harness h;
    Scene* scene = nullptr;
    std::shared_ptr<ParticleSystem> ps;

    // The harness takes its configuration when it is constructed, so a lambda called on the spot
    // fills in the seed inside the initialiser list.
    explicit ParticleScene(const ParticleConfig& c, uint64_t seed = 1) : h([seed] {
        test::HarnessConfig hc;
        hc.seed = seed;
        return hc;
    }()) {
        ps = ParticleSystem::create(c);
        scene = lmtest::runWith(h, ps);
    }
};

}  // namespace

TEST(Particles, ReadTheFileWithTheFormatsDefaults) {
    Harness h;
    auto ps = ParticleSystem::create("widgets/sparks.plist");
    ASSERT_TRUE(ps);
    const ParticleConfig& c = ps->getConfig();
    EXPECT_EQ(c.texture, "widgets/dot8.png");
    EXPECT_EQ(c.maxParticles, 30);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    // The rate is derived when the file gives none: 30 particles over a life of 0.8 s make 37.5 a
    // second, which keeps the system just about full.
    EXPECT_FLOAT_EQ(c.rate(), 30.f / 0.8f) << "no emissionRate: maxParticles / life";
    EXPECT_FLOAT_EQ(c.gravity.y, -200.f);
    EXPECT_FLOAT_EQ(c.gravity.x, 0.f);
    EXPECT_FLOAT_EQ(c.endSize, 2.f);
    EXPECT_EQ(c.startColor, (Color4F{1.f, 0.9f, 0.3f, 1.f}));
    EXPECT_EQ(c.endColorVar, (Color4F{0.f, 0.f, 0.f, 0.f}));
    EXPECT_TRUE(c.additive);
    EXPECT_TRUE(c.autoRemove);
    ASSERT_TRUE(ps->getTexture());
    EXPECT_EQ(ps->getTexture()->size(), Size(8, 8));
    EXPECT_TRUE(lmtest::warnings(h).empty());
}

TEST(Particles, RemoveThemselvesTheFrameTheLastParticleDiesAfterTheDuration) {
    ParticleConfig c = still();
    // Five particles are born within the half second, the last between 0.4 and 0.5 s. With a life
    // of 1 s it dies between 1.4 and 1.5 s, and the system should leave on that frame.
    c.duration = 0.5f;
    c.life = 1.f;
    ParticleScene t(c);
    size_t most = 0;
    int removedAt = -1;
    // The limit of 200 frames, a little over 3 s, ends the loop even if the system never removes
    // itself.
    for (int frame = 1; frame <= 200 && removedAt < 0; ++frame) {
        t.h.frames(1);
        most = std::max(most, t.ps->getParticleCount());
        const double now = frame / 60.0;
        // Frame 30 is exactly 0.5 s, where emission may still be on; the small margin makes the
        // check begin with frame 31.
        if (now > 0.5 + 1e-6) {
            EXPECT_FALSE(t.ps->isActive()) << "emission ends with the duration";
        }
        // Having no parent is the sign of removal. Reading the system afterwards works because the
        // scene struct still holds a reference to it.
        if (t.ps->getParent() == nullptr) {
            removedAt = frame;
            EXPECT_EQ(t.ps->getParticleCount(), 0u);
        } else if (now > 0.5 + 1e-6) {
            EXPECT_GT(t.ps->getParticleCount(), 0u) << "still there only while particles live";
        }
    }
    EXPECT_EQ(most, 5u) << "10 a second for 0.5 s";
    ASSERT_GT(removedAt, 0);
    const double removed = removedAt / 60.0;
    EXPECT_GT(removed, 1.0 + 0.4) << "the last particle was born near the end of the duration";
    EXPECT_LE(removed, 1.5 + 1.0 / 60.0);
    EXPECT_EQ(t.scene->getChildrenCount(), 0u);
}

TEST(Particles, NeverHoldMoreThanTheirMaximum) {
    ParticleConfig c = still();
    c.maxParticles = 3;
    c.emissionRate = 100.f;
    ParticleScene t(c);
    // Thirty frames at 100 a second would make 50 particles. None of them dies within its 5 s, so
    // the count has to fill up to 3 and stay there.
    for (int i = 0; i < 30; ++i) {
        t.h.frames(1);
        EXPECT_LE(t.ps->getParticleCount(), 3u);
    }
    EXPECT_EQ(t.ps->getParticleCount(), 3u);
}

TEST(Particles, StayInTheParentsSpaceWhenTheEmitterMoves) {
    ParticleConfig c = still();
    Harness h;
    auto holder = Node::create();
    // Offset from the origin so that the parent's space and the world differ: a particle at (100,
    // 100) in the parent is drawn around (150, 100).
    holder->setPosition(50, 0);
    auto ps = ParticleSystem::create(c);
    ps->setPosition(100, 100);
    holder->addChild(ps);
    lmtest::runWith(h, holder);
    h.advance(0.3);
    ps->setPosition(300, 100);
    h.advance(0.3);
    int atStart = 0, atEnd = 0;
    for (const auto& p : ps->getParticles()) {
        if (p.pos == Vec2(100, 100)) ++atStart;
        if (p.pos == Vec2(300, 100)) ++atEnd;
    }
    // Three were born in each 0.3 s. If particles followed the emitter, all six would be found at
    // the second position. The sum below makes sure that none is anywhere else.
    EXPECT_EQ(atStart, 3);
    EXPECT_EQ(atEnd, 3);
    EXPECT_EQ(atStart + atEnd, static_cast<int>(ps->getParticleCount()));

    // Drawn where they are in the parent, whatever the emitter does now.
    ps->setScale(2.f);
    const auto calls = lmtest::drawCalls(*ps);
    ASSERT_EQ(calls.size(), 6u);
    int drawnAtStart = 0;
    for (const auto& call : calls) {
        const Rect r = call.pixelBounds();
        EXPECT_NEAR(r.size.width, 8.f, 1e-3f);
        if (std::fabs(r.midX() - 150.f) < 1e-3f && std::fabs(r.midY() - 100.f) < 1e-3f) ++drawnAtStart;
        EXPECT_TRUE(lmtest::contains(call.texture, "widgets/dot8.png"));
    }
    EXPECT_EQ(drawnAtStart, 3);
}

TEST(Particles, MoveAndChangeOverTheirLife) {
    struct Case {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing. Values are checked
        // at half of a one-second life. Gravity alone gives 100 * 0.5 * 0.5 / 2 = 12.5 downwards;
        // stepping frame by frame can miss that by about 100 * 0.5 / 120 = 0.42, hence the wider
        // tolerance of 0.5 there.
        void (*setup)(ParticleConfig&);
        void (*check)(const ParticleSystem::Particle&);
    } cases[] = {
        {"speed along the angle",
         [](ParticleConfig& c) {
             c.angle = 90.f;
             c.speed = 100.f;
         },
         [](const ParticleSystem::Particle& p) {
             EXPECT_NEAR(p.pos.x, 0.f, 1e-3f);
             EXPECT_NEAR(p.pos.y, 50.f, 1e-2f);
         }},
        {"gravity",
         [](ParticleConfig& c) { c.gravity = {0.f, -100.f}; },
         [](const ParticleSystem::Particle& p) { EXPECT_NEAR(p.pos.y, -12.5f, 0.5f); }},
        {"size from start to end",
         [](ParticleConfig& c) {
             c.startSize = 10.f;
             c.endSize = 30.f;
         },
         [](const ParticleSystem::Particle& p) { EXPECT_NEAR(p.size, 20.f, 1e-2f); }},
        {"end size -1 keeps the start size",
         [](ParticleConfig& c) {
             c.startSize = 10.f;
             c.endSize = -1.f;
         },
         [](const ParticleSystem::Particle& p) { EXPECT_NEAR(p.size, 10.f, 1e-3f); }},
        {"colour fades",
         [](ParticleConfig& c) {
             c.startColor = {1.f, 1.f, 1.f, 1.f};
             // Red and alpha fall to one half while green, equal at both ends, stays at 1, so the
             // channels are seen to change independently.
             c.endColor = {0.f, 1.f, 1.f, 0.f};
         },
         [](const ParticleSystem::Particle& p) {
             EXPECT_NEAR(p.color.r, 0.5f, 1e-3f);
             EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
             EXPECT_NEAR(p.color.g, 1.f, 1e-3f);
         }},
        {"spin",
         [](ParticleConfig& c) { c.endSpin = 90.f; },
         [](const ParticleSystem::Particle& p) { EXPECT_NEAR(p.spin, 45.f, 1e-2f); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ParticleConfig c = still();
        c.life = 1.f;
        // With room for one only, index 0 is sure to be the particle born on the first frame. The
        // case's own setup runs after these common values and could override them.
        c.maxParticles = 1;
        k.setup(c);
        ParticleScene t(c);
        t.h.advance(0.5);  // the particle was born on the first frame: half its life
        ASSERT_EQ(t.ps->getParticleCount(), 1u);
        k.check(t.ps->getParticles()[0]);
    }
}

TEST(Particles, SpreadsComeFromTheSharedSeededGenerator) {
    ParticleConfig c = still();
    c.posVar = {10.f, 5.f};
    // Lives now range from 4 to 6 s, so none of the ten particles has died after one second.
    c.lifeVar = 1.f;
    // Builds a new harness on each call, so the generator starts from the given seed and nothing
    // carries over from the run before.
    auto positions = [&c](uint64_t seed) {
        ParticleScene t(c, seed);
        // Moved before the first frame, so that no particle is born at the origin.
        t.ps->setPosition(100, 100);
        t.h.advance(1.0);
        std::vector<Vec2> out;
        for (const auto& p : t.ps->getParticles()) {
            EXPECT_LE(std::fabs(p.pos.x - 100.f), 10.f);
            EXPECT_LE(std::fabs(p.pos.y - 100.f), 5.f);
            out.push_back(p.pos);
        }
        return out;
    };
    const auto a = positions(7), b = positions(7), other = positions(8);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, b) << "the same seed repeats exactly";
    EXPECT_NE(a, other);
    EXPECT_NE(a[0], a[1]) << "spread, not all on one spot";
}

TEST(Particles, StoppingLetsTheLiveOnesPlayOutAndResettingStartsAfresh) {
    ParticleConfig c = still();
    c.life = 0.5f;
    c.autoRemove = false;
    ParticleScene t(c);
    t.h.advance(0.3);
    EXPECT_TRUE(t.ps->isActive()) << "duration -1 emits until stopped";
    t.ps->stopSystem();
    const size_t live = t.ps->getParticleCount();
    EXPECT_EQ(live, 3u);
    // The oldest particle is now about 0.4 s old, still short of its life of 0.5 s, so a change in
    // the count could only mean that emission went on.
    t.h.advance(0.1);
    EXPECT_EQ(t.ps->getParticleCount(), live) << "none added, none died yet";
    t.h.advance(1.0);
    EXPECT_EQ(t.ps->getParticleCount(), 0u);
    EXPECT_EQ(t.ps->getParent(), t.scene) << "kept without auto-removal";

    // The system starts from nothing again: 0.2 s at ten a second gives 2, and the three from the
    // earlier run do not count.
    t.ps->resetSystem();
    EXPECT_TRUE(t.ps->isActive());
    t.h.advance(0.2);
    EXPECT_EQ(t.ps->getParticleCount(), 2u);
}

TEST(Particles, AMissingOrBadFileGivesAnEmptySystemThatLeavesAtOnce) {
    lmtest::ScratchDir dir;
    auto plist = [](const std::string& body) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    };
    struct Case {
        const char* name;
        std::string text;
        // A part of the expected warning, which also has to name the file.
        const char* problem;
    } cases[] = {
        {"other_format.plist", plist("<key>format</key><string>lm-atlas-1</string>"), "format"},
        {"no_room.plist",
         plist("<key>format</key><string>lm-particle-1</string><key>maxParticles</key><integer>0</integer>"),
         "maxParticles"},
        // Would ask for hundreds of gigabytes up front.
        {"no_end.plist",
         plist("<key>format</key><string>lm-particle-1</string><key>maxParticles</key>"
               "<integer>2000000000</integer>"),
         "maxParticles"},
        {"short_colour.plist",
         plist("<key>format</key><string>lm-particle-1</string><key>startColor</key>"
               "<array><real>1</real><real>1</real><real>1</real></array>"),
         "startColor"},
        {"not_xml.plist", "particles, please", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new harness for each case, so that the single warning counted below can only come from
        // this file.
        Harness h;
        const std::string path = dir.put(k.name, k.text);
        auto ps = ParticleSystem::create(path);
        // A bad file does not yield null: the caller gets a usable but empty system, which takes
        // itself out of the scene on the next frame.
        ASSERT_TRUE(ps);
        lmtest::runWith(h, ps);
        const auto w = lmtest::warnings(h);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_TRUE(lmtest::contains(w[0], k.name));
        EXPECT_TRUE(lmtest::contains(w[0], k.problem));
        h.frames(1);
        EXPECT_EQ(ps->getParent(), nullptr);
        EXPECT_EQ(ps->getParticleCount(), 0u);
    }

    Harness h;
    auto ps = ParticleSystem::create("widgets/no_such_particles.plist");
    lmtest::runWith(h, ps);
    h.frames(1);
    EXPECT_EQ(ps->getParent(), nullptr);
    const auto w = lmtest::warnings(h);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(lmtest::contains(w[0], "widgets/no_such_particles.plist"));
}
