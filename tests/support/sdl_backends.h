// SDL pieces for tests: the dummy video and audio drivers, the installed
// fonts the text tests use, and the SDL backends of an engine in their
// headless form (software renderer in memory, SDL_ttf text), so that scene
// tests get real picture and text sizes.
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/types.h"

namespace test {

// Full path of an installed font file (through fontconfig), "" when none.
// `pattern` is a family with optional properties: "Amiri:style=Regular".
std::string systemFontFile(const std::string& pattern);

// The Latin and Arabic fonts of the tests (Debian's DejaVu Sans and Amiri).
const std::string& latinFont();
const std::string& arabicFont();

// SDL's video subsystem on the dummy driver for the scope of the object.
class SdlVideo {
public:
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Puts the SDL renderer (software, off-screen, at the config's frame size)
// and the SDL_ttf text rasteriser into `config`; audio stays as it is (the
// harness then names the virtual backend). Starts SDL video on the dummy
// driver if it is not up yet; throws std::runtime_error when the renderer
// cannot be made, so that a test meant for real sizes never runs on
// estimated ones. Fits HarnessConfig::backends.
void useSdlBackends(engine::EngineConfig& config);

// The opaque part (alpha of at least one half) of a picture of the built
// resource tree; empty when the picture cannot be read.
class OpaqueMask {
public:
    explicit OpaqueMask(const std::string& picture);
    bool empty() const { return alpha_.empty(); }
    // Whether the point at fractions (fx, fy) of the width and height from the
    // bottom-left corner is opaque; false outside the picture.
    bool covers(float fx, float fy) const;
    // Whether every point of the sides of `r` (world points, sampled every 2)
    // is opaque, the picture being drawn over the world rectangle `drawn`.
    bool holds(const engine::Rect& drawn, const engine::Rect& r) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> alpha_;  // rows top-down, 1 = opaque
};

}  // namespace test
