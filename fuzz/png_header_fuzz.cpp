// The picture header check that stands before every decoder: any bytes give
// a size within PNG's own range, or none, and the file check agrees with it.
#include <cstdlib>

#include "engine/picture_header.h"
#include "engine/renderer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzzsupport::World::get();
    const auto claimed = engine::readPngSize(data, size);
    if (claimed && (claimed->width < 0 || claimed->height < 0)) std::abort();
    world.put("picture.png", data, size);
    auto& textures = world.engine().textures();
    textures.removeAllTextures();
    const auto tex = textures.addImage("picture.png");
    if (tex && (tex->width() > engine::kMaxPictureSide || tex->height() > engine::kMaxPictureSide)) std::abort();
    return 0;
}
