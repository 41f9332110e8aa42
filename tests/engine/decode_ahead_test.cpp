// Decoding ahead: the pictures a scene's plan names are decoded while it
// runs, on a worker or in slices between frames, so that the scene that
// shows them finds them ready; never twice, never past the let-go budget,
// and nothing is left running when the engine goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "scratch.h"
#include "support/harness.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

constexpr const char* kRed = "widgets/red40x20.png";
constexpr const char* kPanel = "widgets/panel90x60.png";
constexpr const char* kDot = "widgets/dot8.png";

struct Decoded final : DecodedPicture {};

// Outlives the renderer, for what the worker did up to the engine's end.
std::atomic<int> g_decodesEver{0};

// Counts decodes on either path; a worker's decode may be held at a gate.
class DecodingRenderer : public Renderer {
public:
    const char* name() const override { return "decoding"; }
    TexturePtr loadTexture(const std::string& full) override {
        ++loads;
        return std::make_shared<Texture>(64, 64, full);
    }
    std::unique_ptr<DecodedPicture> decodePicture(const std::string&) override {
        entered = true;
        if (gate.valid()) gate.wait();
        ++decodes;
        ++g_decodesEver;
        return std::make_unique<Decoded>();
    }
    TexturePtr textureFromDecoded(std::unique_ptr<DecodedPicture> picture, const std::string& full) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread) << "a texture made off the main thread";
        return picture ? std::make_shared<Texture>(64, 64, full) : nullptr;
    }
    TexturePtr createRenderTarget(int w, int h) override { return std::make_shared<Texture>(w, h, std::string{}); }
    Size frameSize() const override { return {1280.f, 768.f}; }
    void beginFrame(Color4B) override {}
    void setRenderTarget(const TexturePtr&) override {}
    void drawTexture(const Texture&, const Rect&, Size, const AffineTransform&, Color4B, BlendMode) override {}
    void fillRect(const Rect&, const AffineTransform&, Color4B) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return drawing; }

    std::atomic<int> loads{0};
    std::atomic<int> decodes{0};
    std::atomic<bool> entered{false};
    std::shared_future<void> gate;
    bool drawing = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

test::HarnessConfig configWith(DecodingRenderer** out, bool drawing = true) {
    test::HarnessConfig c;
    c.backends = [out, drawing](EngineConfig& ec) {
        auto r = std::make_unique<DecodingRenderer>();
        r->drawing = drawing;
        *out = r.get();
        ec.renderer = std::move(r);
    };
    return c;
}

// The harness steps fixed frames, where decoding ahead starts off.
void decodeAheadOn(Harness& h, DecodeAhead mode) { h.engine().textures().setDecodeAhead(mode); }

std::shared_ptr<Scene> sceneShowing(std::vector<const char*> pictures) {
    auto scene = Scene::create();
    for (const char* p : pictures) scene->addChild(Sprite::create(p));
    return scene;
}

// Lets the decoding ahead finish: frames for the worker, slices without one.
void settle(Harness& h, DecodeAhead mode) {
    TextureCache& cache = h.engine().textures();
    for (int i = 0; i < 2000 && cache.decodeAheadPending() > 0; ++i) {
        if (mode == DecodeAhead::Slices) cache.decodeAheadSlice();
        if (mode == DecodeAhead::Thread) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.frames(1);
    }
    ASSERT_EQ(cache.decodeAheadPending(), 0u);
}

}  // namespace

TEST(DecodeAhead, TheNextScenesPicturesAreReadyBeforeItIsBuilt) {
    for (const DecodeAhead mode : {DecodeAhead::Thread, DecodeAhead::Slices}) {
        SCOPED_TRACE(mode == DecodeAhead::Thread ? "worker" : "slices");
        DecodingRenderer* r = nullptr;
        Harness h(configWith(&r));
        decodeAheadOn(h, mode);
        // A scene is named after its first child. Its own picture is held
        // already and not decoded again.
        h.engine().textures().setDecodeAheadPlan({{"engine::Sprite", {kRed, kPanel, kDot}}});
        h.run(sceneShowing({kDot}));
        h.frames(1);
        ASSERT_EQ(r->loads, 1);
        settle(h, mode);
        EXPECT_EQ(r->decodes, 2);

        h.director().replaceScene(sceneShowing({kRed, kPanel, kDot}));
        h.frames(1);
        EXPECT_EQ(r->loads, 1) << "the change frame decoded a picture itself";
        EXPECT_EQ(r->decodes, 2);
        EXPECT_TRUE(h.engine().textures().getTextureForKey(kPanel));
    }
}

TEST(DecodeAhead, APictureAskedForWhileTheWorkerDecodesItIsDecodedOnce) {
    DecodingRenderer* r = nullptr;
    std::promise<void> open;
    Harness h(configWith(&r));
    decodeAheadOn(h, DecodeAhead::Thread);
    r->gate = open.get_future().share();
    TextureCache& cache = h.engine().textures();
    cache.decodeAhead({kRed, kPanel});
    // Give the worker time to take the first one; the second is still queued.
    for (int i = 0; i < 100 && cache.decodeAheadPending() == 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open.set_value();
    });
    EXPECT_TRUE(cache.addImage(kRed));    // waits for the worker's decode
    EXPECT_EQ(r->loads, 0);
    EXPECT_TRUE(cache.addImage(kPanel));  // the worker's, or taken off the queue and decoded here
    release.join();
    settle(h, DecodeAhead::Thread);
    EXPECT_EQ(r->decodes + r->loads, 2) << "decodes " << r->decodes << ", loads " << r->loads;
}

TEST(DecodeAhead, WhatIsDecodedAheadStaysWithinTheLetGoBudget) {
    DecodingRenderer* r = nullptr;
    Harness h(configWith(&r));
    decodeAheadOn(h, DecodeAhead::Slices);
    TextureCache& cache = h.engine().textures();
    const size_t onePicture = 64 * 64 * 4;
    cache.setLetGoBudget(2 * onePicture);
    cache.decodeAhead({kRed, kPanel, kDot});
    settle(h, DecodeAhead::Slices);
    EXPECT_EQ(r->decodes, 3);
    EXPECT_LE(cache.letGoBytes(), 2 * onePicture);
    // The newest two are kept; the oldest, let go, is decoded again when asked for.
    cache.addImage(kDot);
    cache.addImage(kRed);
    EXPECT_EQ(r->loads, 1);
}

TEST(DecodeAhead, WhatTheRunningScenesPlanWaitsForIsLetGoLast) {
    DecodingRenderer* r = nullptr;
    Harness h(configWith(&r));
    decodeAheadOn(h, DecodeAhead::Slices);
    TextureCache& cache = h.engine().textures();
    const size_t onePicture = 64 * 64 * 4;
    cache.setLetGoBudget(2 * onePicture);
    cache.setDecodeAheadPlan({{"engine::Sprite", {kRed}}});
    h.run(sceneShowing({kDot}));
    h.frames(1);
    settle(h, DecodeAhead::Slices);
    // Newer pictures than the one the plan waits for overflow the budget.
    cache.decodeAhead({kPanel, "widgets/pressed40x20.png", "widgets/disabled40x20.png"});
    settle(h, DecodeAhead::Slices);
    EXPECT_EQ(r->decodes, 4);
    EXPECT_LE(cache.letGoBytes(), 2 * onePicture);
    const int loadsBefore = r->loads;
    EXPECT_TRUE(cache.addImage(kRed));
    EXPECT_EQ(r->loads, loadsBefore) << "the planned picture was let go and decoded again";
    // The older of the others went instead.
    EXPECT_TRUE(cache.addImage(kPanel));
    EXPECT_EQ(r->loads, loadsBefore + 1);
}

TEST(DecodeAhead, TheEngineGoesWhileTheWorkerIsDecoding) {
    DecodingRenderer* r = nullptr;
    std::promise<void> open;
    std::thread release;
    const int before = g_decodesEver;
    {
        Harness h(configWith(&r));
        decodeAheadOn(h, DecodeAhead::Thread);
        r->gate = open.get_future().share();
        h.engine().textures().decodeAhead({kRed, kPanel, kDot});
        for (int i = 0; i < 1000 && !r->entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(r->entered);
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            open.set_value();
        });
    }  // waits for the picture in flight; the queued ones are dropped
    release.join();
    EXPECT_EQ(g_decodesEver - before, 1);
}

TEST(DecodeAhead, NothingIsDoneAheadInFixedStepsWithoutPixelsOrForAMissingPicture) {
    {
        DecodingRenderer* r = nullptr;
        Harness h(configWith(&r));  // fixed steps: off unless turned on
        h.engine().textures().decodeAhead({kRed});
        EXPECT_EQ(h.engine().textures().decodeAheadPending(), 0u);
    }
    {
        DecodingRenderer* r = nullptr;
        Harness h(configWith(&r, /*drawing=*/false));
        decodeAheadOn(h, DecodeAhead::Thread);
        h.engine().textures().decodeAhead({kRed});
        EXPECT_EQ(h.engine().textures().decodeAheadPending(), 0u);
        EXPECT_TRUE(h.events("log").empty());
    }
    DecodingRenderer* r = nullptr;
    Harness h(configWith(&r));
    decodeAheadOn(h, DecodeAhead::Slices);
    h.engine().textures().decodeAhead({"widgets/none-such.png", kRed});
    EXPECT_EQ(h.engine().textures().decodeAheadPending(), 1u);
    const auto logs = h.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].str("text").find("none-such"), std::string::npos) << logs[0].str("text");
}

TEST(DecodeAhead, APictureRefusedAheadIsRefusedWithOneWarningInAll) {
    lmtest::ScratchDir dir;
    // A PNG header that claims 60000 x 60000 pixels.
    std::string bomb("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0", 29);
    bomb += std::string(64, '\0');
    const std::string path = dir.put("bomb.png", bomb);
    DecodingRenderer* r = nullptr;
    Harness h(configWith(&r));
    decodeAheadOn(h, DecodeAhead::Slices);
    h.engine().textures().decodeAhead({path});
    EXPECT_EQ(h.engine().textures().decodeAheadPending(), 0u);
    auto sprite = Sprite::create(path);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(lmtest::warnings(h).size(), 1u);
    EXPECT_EQ(r->decodes + r->loads, 0);
}
