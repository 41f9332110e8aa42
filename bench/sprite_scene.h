// What the sprite benchmarks share: N sprites that swing back and forth and
// turn, built as an engine scene driven by actions, and the same motion as
// plain numbers for the hand-written loops to compare with.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace bench {

constexpr int kW = 1280, kH = 768, kSize = 64;
constexpr double kStep = 1.0 / 60.0;
constexpr float kTurnSeconds = 2.f;   // a full turn
constexpr float kSwingSeconds = 1.f;  // each way of the back-and-forth

struct Body {
    float x, y, dx, dy, angle, spin;
};

// Every sprite: a start, a swing vector, a spin direction. Same seed for every path.
inline std::vector<Body> bodies(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> px(0, kW), py(0, kH), swing(-120, 120), angle(0, 360);
    std::vector<Body> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back({px(gen), py(gen), swing(gen), swing(gen), angle(gen), i % 2 ? 1.f : -1.f});
    return out;
}

// The engine's side: one layer of n sprites of `texture` at 200 opacity, each
// turning with a RotateBy and swinging with two MoveBys, forever.
inline std::shared_ptr<engine::Scene> spriteScene(const engine::TexturePtr& texture, int n) {
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    for (const Body& b : bodies(n)) {
        auto s = engine::Sprite::createWithTexture(texture);
        s->setPosition(b.x, b.y);
        s->setRotation(b.angle);
        s->setOpacity(200);
        s->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnSeconds, 360.f * b.spin)));
        s->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(kSwingSeconds, {b.dx, b.dy}),
                                     engine::MoveBy::create(kSwingSeconds, {-b.dx, -b.dy}))));
        layer->addChild(s);
    }
    scene->addChild(layer);
    return scene;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// "500,2000,8000" -> {500, 2000, 8000}
inline std::vector<int> parseCounts(const std::string& s) {
    std::vector<int> out;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t comma = s.find(',', pos);
        out.push_back(std::atoi(s.substr(pos, comma - pos).c_str()));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return out;
}

}  // namespace bench
