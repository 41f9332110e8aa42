// Per-frame cost: once a scene of moving, turning, fading sprites with
// updates and timers is running, a frame (steps, schedules, drawing) makes
// no heap allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "support/harness.h"
#include "widget_support.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// Counts the allocations made while it lives, on any thread.
class AllocationCount {
public:
    AllocationCount() {
        g_allocations = 0;
        g_counting = true;
    }
    ~AllocationCount() { g_counting = false; }
    long made() const { return g_allocations.load(); }
};

}  // namespace

// Every plain form is replaced, so that no allocation of one allocator meets
// the release of another (sanitizers supply their own).
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace engine;

class Ticking : public Layer {
public:
    static std::shared_ptr<Ticking> make() { return makeNode<Ticking>(); }
    void update(float dt) override { seconds += dt; }
    float seconds = 0.f;
};

TEST(FrameCost, SteadyFramesOfRunningActionsSchedulesAndDrawingAllocateNothing) {
    test::Harness h;
    auto layer = Ticking::make();
    int ticks = 0;
    for (int i = 0; i < 200; ++i) {
        auto s = Sprite::create("widgets/red40x20.png");
        s->setPosition(static_cast<float>(i * 5 % 1280), static_cast<float>(i * 7 % 768));
        s->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.f, {40.f, 0.f}), MoveBy::create(1.f, {-40.f, 0.f}))));
        s->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
        s->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255))));
        layer->addChild(s);
    }
    layer->scheduleUpdate();
    layer->schedule([&](float) { ++ticks; }, 0.25f, "tick");
    Ticking* raw = layer.get();
    lmtest::runWith(h, layer);
    h.advance(2.0);  // every action has started and wrapped at least once
    h.director().drawScene();  // the first drawing sorts the children

    long made = 0;
    {
        AllocationCount count;
        for (int k = 0; k < 120; ++k) {
            h.director().mainLoop(1.0 / 60.0, false);
            h.director().drawScene();
        }
        made = count.made();
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(ticks, 16);  // the timer ran all along: 4 s at 4 a second
    EXPECT_NEAR(raw->seconds, 4.0, 1e-3);
}

}  // namespace
