// Helpers for the scene-graph and widget tests: a renderer that records what
// nodes draw, and running a node tree in a scene of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "support/harness.h"

namespace lmtest {

struct DrawCall {
    std::string texture;  // the texture's path ("" for text)
    engine::Rect src;
    engine::Size local;
    engine::AffineTransform toPixels;
    engine::Color4B color;
    engine::BlendMode blend = engine::BlendMode::Alpha;

    // The local rectangle's corners in frame pixels: bottom-left, bottom-right, top-left.
    engine::Vec2 bottomLeft() const { return toPixels.apply({0.f, 0.f}); }
    engine::Vec2 bottomRight() const { return toPixels.apply({local.width, 0.f}); }
    engine::Vec2 topLeft() const { return toPixels.apply({0.f, local.height}); }
    engine::Rect pixelBounds() const { return toPixels.applyToRect({engine::Vec2{}, local}); }
    bool mirrored() const { return toPixels.a * toPixels.d - toPixels.b * toPixels.c < 0.f; }
};

// Records drawTexture calls; textures come from the engine's own caches.
class RecordingRenderer : public engine::Renderer {
public:
    const char* name() const override { return "recording"; }
    engine::TexturePtr loadTexture(const std::string&) override { return nullptr; }
    engine::TexturePtr createRenderTarget(int, int) override { return nullptr; }
    engine::Size frameSize() const override { return {1280.f, 768.f}; }
    void beginFrame(engine::Color4B) override {}
    void setRenderTarget(const engine::TexturePtr&) override {}
    void drawTexture(const engine::Texture& tex, const engine::Rect& src, engine::Size local,
                     const engine::AffineTransform& toPixels, engine::Color4B modulate,
                     engine::BlendMode blend) override {
        calls.push_back({tex.path(), src, local, toPixels, modulate, blend});
    }
    void fillRect(const engine::Rect&, const engine::AffineTransform&, engine::Color4B) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return true; }

    std::vector<DrawCall> calls;
};

// Draws `node`'s subtree as its parent would at the scene's origin, with
// world space as frame pixels (no y flip), and returns what was drawn.
inline std::vector<DrawCall> drawCalls(engine::Node& node) {
    RecordingRenderer r;
    engine::AffineTransform parentToWorld;
    if (engine::Node* p = node.getParent()) parentToWorld = p->getNodeToWorldTransform();
    node.visit(engine::DrawContext{r, parentToWorld, 255, engine::Color3B::WHITE});
    return r.calls;
}

// Runs a fresh scene holding `node` and returns the scene.
inline engine::Scene* runWith(test::Harness& h, std::shared_ptr<engine::Node> node) {
    auto scene = engine::Scene::create();
    scene->addChild(std::move(node));
    engine::Scene* raw = scene.get();
    h.run(scene);
    return raw;
}

// Runs a fresh scene holding one plain layer and returns the layer.
inline engine::Layer* runWithLayer(test::Harness& h) {
    auto layer = engine::Layer::create();
    engine::Layer* raw = layer.get();
    runWith(h, std::move(layer));
    return raw;
}

// Warning lines logged since the harness started (through the trace).
inline std::vector<std::string> warnings(const test::Harness& h) {
    std::vector<std::string> out;
    for (const auto& e : h.events("log")) {
        const std::string line = e.str("text");
        if (line.rfind("warning: ", 0) == 0) out.push_back(line);
    }
    return out;
}

inline bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace lmtest
