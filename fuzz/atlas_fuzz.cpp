// Sprite-frame atlases through the cache's own loader: any file is either
// taken whole, with every frame inside its sheet, or refused whole; a frame
// handed out carries its sheet.
#include <cstdlib>

#include "engine/sprite_frame_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzzsupport::World::get();
    auto& frames = world.engine().spriteFrames();
    frames.removeAll();
    world.put("atlas.plist", data, size);
    if (!frames.addSpriteFramesWithFile("atlas.plist")) return 0;
    for (const char* name : {"a", "a.png", "line1.png", "f"}) {
        if (!frames.hasFrame(name)) continue;
        const auto f = frames.getSpriteFrameByName(name);
        if (!f) continue;  // its sheet, decoded on this first ask, would not decode
        const auto& r = f->rect;
        if (!f->texture || r.origin.x < 0 || r.origin.y < 0 || r.size.width <= 0 || r.size.height <= 0 ||
            r.origin.x + r.size.width > static_cast<float>(f->texture->width()) ||
            r.origin.y + r.size.height > static_cast<float>(f->texture->height()))
            std::abort();  // a frame outside its sheet was accepted
    }
    return 0;
}
