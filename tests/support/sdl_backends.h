// SDL pieces for tests: the dummy video and audio drivers, the installed
// fonts the text tests use, and the SDL backends of an engine in their
// headless form (software renderer in memory, SDL_ttf text), so that scene
// tests get real picture and text sizes.
#pragma once

#include <memory>
#include <string>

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
// virtual backend when null). Starts SDL video on the dummy driver if it is
// not up yet. Fits HarnessConfig::backends.
void useSdlBackends(engine::EngineConfig& config);

// The opaque part (alpha of at least one half) of a picture of the built
// resource tree, as fractions of its width and height from its bottom-left
// corner; an empty rectangle when it cannot be read or is all transparent.
engine::Rect opaquePart(const std::string& picture);

}  // namespace test
