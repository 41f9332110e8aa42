// Timeline files through the loader the splash uses: build the node tree,
// then play the timeline on it, looping and not, with steps big and small.
#include "engine/timeline.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzzsupport::World::get();
    world.put("anim.csb", data, size);
    auto node = engine::Timeline::createNode("anim.csb");
    auto action = engine::Timeline::createTimeline("anim.csb");
    action->startWithTarget(node.get());
    for (bool loop : {false, true}) {
        action->gotoFrameAndPlay(0, loop);
        for (float dt : {1.f / 60.f, 0.5f, 1.f / 60.f, 7.f, 0.f}) action->step(dt);
        action->gotoFrameAndPause(action->getDuration() / 2);
    }
    action->stop();
    return 0;
}
