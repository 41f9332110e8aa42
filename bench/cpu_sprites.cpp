// CPU-side sprite benchmark: the engine's own work for N animated sprites
// (actions, transforms, draw submission) against a hand-written loop that
// computes the same transforms and submits the same draws, both to a
// renderer that only counts, so that no blitter hides the difference.
// Median nanoseconds per sprite and frame, the ratio engine / hand, and the
// nanoseconds per sprite of leaving the scene (linear: flat across N), and
// for N layers that hear touches and keys, the nanoseconds per layer of a tap
// and of leaving their scene (linear: flat across N), as CSV.
//
//   cpu_sprites [--counts 500,2000,8000,32000] [--frames F]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine_compat.h"
#include "sprite_scene.h"

namespace {

using bench::Body;
using bench::kH;
using bench::kSize;
using bench::kStep;
using bench::kSwingSeconds;
using bench::kTurnSeconds;
using bench::kW;
constexpr float kPi = 3.14159265358979f;

// Takes every draw and keeps only a count and a sum of where it went. Its
// drawTexture is a real call for both paths: the hand loop must not get an
// inlined one the engine cannot have.
class CountingRenderer : public engine::Renderer {
public:
#if LM_BENCH_NAMED_BACKENDS
    const char* name() const override { return "counting"; }
#endif
    engine::TexturePtr loadTexture(const std::string&) override { return nullptr; }
    engine::TexturePtr createRenderTarget(int w, int h) override { return std::make_shared<engine::Texture>(w, h, ""); }
    engine::Size frameSize() const override { return {static_cast<float>(kW), static_cast<float>(kH)}; }
    void beginFrame(engine::Color4B) override {}
    void setRenderTarget(const engine::TexturePtr&) override {}
    void drawTexture(const engine::Texture&, const engine::Rect& src, engine::Size local,
                     const engine::AffineTransform& m, engine::Color4B c, engine::BlendMode) override;
    void fillRect(const engine::Rect&, const engine::AffineTransform&, engine::Color4B) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return true; }

    unsigned long draws = 0;
    double sum = 0;
};

[[gnu::noinline]] void CountingRenderer::drawTexture(const engine::Texture&, const engine::Rect& src,
                                                    engine::Size local, const engine::AffineTransform& m,
                                                    engine::Color4B c, engine::BlendMode) {
    ++draws;
    sum += static_cast<double>(m.tx + m.ty + m.a + m.c + src.size.width + local.width + c.a);
}

// Hides the renderer's type from the hand loop, as the engine never sees it.
[[gnu::noinline]] std::unique_ptr<engine::Renderer> makeCounting() { return std::make_unique<CountingRenderer>(); }

double nowNs() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
    double frameNs = 0;
    double teardownNs = 0;  // the engine's scene change away from the sprites
    unsigned long draws = 0;  // a frame
    double sum = 0;           // of the last frame's draws
};

Run engineRun(int n, int frames) {
    engine::setLogWriter(nullptr);
    std::unique_ptr<engine::Renderer> counting = makeCounting();
    auto* r = static_cast<CountingRenderer*>(counting.get());
    auto texture = std::make_shared<engine::Texture>(kSize, kSize, "bench/ball.png");
    engine::EngineConfig config;
    config.frameSize = {static_cast<float>(kW), static_cast<float>(kH)};
    config.fixedStep = true;
    config.renderer = std::move(counting);
    engine::fillHeadless(config);
    std::vector<double> times;
    Run run;
    {
        engine::Engine eng(std::move(config));
        eng.director().setDesignResolutionSize(kW, kH, engine::ResolutionPolicy::FixedWidth);
        eng.director().runWithScene(bench::spriteScene(texture, n));
        const int warm = 5;
        for (int f = 0; f < warm + frames; ++f) {
            const unsigned long before = r->draws;
            const double sumBefore = r->sum;
            const double t0 = nowNs();
            eng.director().mainLoop(kStep, true);
            if (f >= warm) times.push_back(nowNs() - t0);
            run.draws = r->draws - before;
            run.sum = r->sum - sumBefore;
        }
        // Leaving the scene: freezing, exit, clean-up and destruction of every node and action.
        const double t0 = nowNs();
        eng.director().replaceScene(engine::Scene::create());
        eng.director().mainLoop(kStep, true);
        run.teardownNs = nowNs() - t0;
    }
    run.frameNs = bench::median(times);
    return run;
}

struct ListenerRun {
    double tapNs = 0;       // one press and release heard by every layer
    double teardownNs = 0;  // the scene change away from them
};

ListenerRun listenerRun(int n) {
    engine::setLogWriter(nullptr);
    engine::EngineConfig config;
    config.frameSize = {static_cast<float>(kW), static_cast<float>(kH)};
    config.fixedStep = true;
    config.renderer = makeCounting();
    engine::fillHeadless(config);
    ListenerRun run;
    {
        engine::Engine eng(std::move(config));
        eng.director().setDesignResolutionSize(kW, kH, engine::ResolutionPolicy::FixedWidth);
        auto scene = engine::Scene::create();
        for (int i = 0; i < n; ++i) {
            auto layer = engine::Layer::create();
            layer->setTouchEnabled(true);
            layer->setKeyboardEnabled(true);
            scene->addChild(layer);
        }
        eng.director().runWithScene(scene);
        scene.reset();
        eng.director().mainLoop(kStep, true);
        const double t0 = nowNs();
        eng.events().dispatchTouch(engine::TouchPhase::Began, {1.f, 1.f});
        eng.events().dispatchTouch(engine::TouchPhase::Ended, {1.f, 1.f});
        run.tapNs = nowNs() - t0;
        const double t1 = nowNs();
        eng.director().replaceScene(engine::Scene::create());
        eng.director().mainLoop(kStep, true);
        run.teardownNs = nowNs() - t1;
    }
    return run;
}

// By hand: the same motion in plain arrays, the same transform per sprite
// (frame flip, position, clockwise turn, anchor at the middle), the same draw.
Run handRun(int n, int frames) {
    std::unique_ptr<engine::Renderer> renderer = makeCounting();
    engine::Renderer& r = *renderer;
    auto& counts = static_cast<CountingRenderer&>(r);
    engine::Texture texture(kSize, kSize, "bench/ball.png");
    const std::vector<Body> start = bench::bodies(n);
    std::vector<Body> bs = start;
    std::vector<double> times;
    double clock = 0;
    const engine::AffineTransform toFrame{1.f, 0.f, 0.f, -1.f, 0.f, static_cast<float>(kH)};
    const engine::AffineTransform anchor = engine::AffineTransform::translation(-kSize / 2.f, -kSize / 2.f);
    const engine::Rect src{0.f, 0.f, static_cast<float>(kSize), static_cast<float>(kSize)};
    const engine::Size local{static_cast<float>(kSize), static_cast<float>(kSize)};
    const int warm = 5;
    Run run;
    for (int f = 0; f < warm + frames; ++f) {
        const unsigned long before = counts.draws;
        const double sumBefore = counts.sum;
        const double t0 = nowNs();
        clock += kStep;
        const double phase = std::fmod(clock, 2.0 * kSwingSeconds) / kSwingSeconds;
        const float swing = static_cast<float>(phase < 1.0 ? phase : 2.0 - phase);
        const float turn = static_cast<float>(std::fmod(clock, static_cast<double>(kTurnSeconds)) / kTurnSeconds);
        r.beginFrame(engine::Color4B::BLACK);
        for (size_t i = 0; i < bs.size(); ++i) {
            Body& b = bs[i];
            b.x = start[i].x + start[i].dx * swing;
            b.y = start[i].y + start[i].dy * swing;
            b.angle = start[i].angle + 360.f * turn * start[i].spin;
            const float rad = b.angle * kPi / 180.f;
            const float c = std::cos(rad), s = std::sin(rad);
            const engine::AffineTransform m =
                toFrame * engine::AffineTransform{c, -s, s, c, b.x, b.y} * anchor;
            r.drawTexture(texture, src, local, m, engine::Color4B{255, 255, 255, 200}, engine::BlendMode::Alpha);
        }
        r.endFrame();
        if (f >= warm) times.push_back(nowNs() - t0);
        run.draws = counts.draws - before;
        run.sum = counts.sum - sumBefore;
    }
    run.frameNs = bench::median(times);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {500, 2000, 8000, 32000};
    int frames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--counts") counts = bench::parseCounts(argv[i + 1]);
        if (flag == "--frames") frames = std::atoi(argv[i + 1]);
    }
    std::printf("cpu,sprites,engine_ns_per_sprite,hand_ns_per_sprite,ratio,teardown_ns_per_sprite,"
                "tap_ns_per_listener,listener_teardown_ns_per_layer\n");
    for (int n : counts) {
        const int f = frames > 0 ? frames : 121;
        // Alternate, so that a machine's slow moment hits both paths alike.
        Run a = engineRun(n, f), b = handRun(n, f);
        const Run a2 = engineRun(n, f), b2 = handRun(n, f);
        a.frameNs = std::min(a.frameNs, a2.frameNs);
        a.teardownNs = std::min(a.teardownNs, a2.teardownNs);
        b.frameNs = std::min(b.frameNs, b2.frameNs);
        ListenerRun l = listenerRun(n);
        const ListenerRun l2 = listenerRun(n);
        l.tapNs = std::min(l.tapNs, l2.tapNs);
        l.teardownNs = std::min(l.teardownNs, l2.teardownNs);
        // Same work on both sides: as many draws, to the same places (float drift aside).
        if (a.draws != b.draws || std::fabs(a.sum - b.sum) > 1e-3 * std::fabs(b.sum) + 1.0)
            std::fprintf(stderr, "cpu_sprites: %d sprites: the engine drew %lu (sum %.1f) a frame, the hand loop %lu (sum %.1f)\n",
                         n, a.draws, a.sum, b.draws, b.sum);
        std::printf("counting,%d,%.1f,%.1f,%.3f,%.1f,%.1f,%.1f\n", n, a.frameNs / n, b.frameNs / n,
                    b.frameNs > 0 ? a.frameNs / b.frameNs : 0.0, a.teardownNs / n, l.tapNs / n, l.teardownNs / n);
        std::fflush(stdout);
    }
    return 0;
}
