#include "support/sdl_backends.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if LM_TEST_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#endif

namespace test {

std::string systemFontFile(const std::string& pattern) {
    // fc-list rather than fc-match: fc-match always answers with some font.
    const std::string cmd = "fc-list --format='%{file}\\n' ':family=" + pattern + "' 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[4096];
    std::string first;
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && first.empty()) first = line;
    }
    pclose(p);
    return first;
}

const std::string& latinFont() {
    static const std::string path = systemFontFile("DejaVu Sans:style=Book:width=100");
    return path;
}

const std::string& arabicFont() {
    static const std::string path = systemFontFile("Amiri:style=Regular");
    return path;
}

#if LM_TEST_HAVE_SDL

SdlVideo::SdlVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SdlVideo::~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void useSdlBackends(engine::EngineConfig& config) {
    // Pictures and text need no window; the dummy driver keeps SDL off any display.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    auto renderer = engine::SdlRenderer::createOffscreen(static_cast<int>(config.frameSize.width),
                                                         static_cast<int>(config.frameSize.height));
    if (!renderer) return;
    config.text = std::make_unique<engine::SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
}

engine::Rect opaquePart(const std::string& picture) {
    SDL_Surface* loaded = IMG_Load((std::string(LM_TEST_RESOURCES) + "/" + picture).c_str());
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return {};
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] < 128) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    SDL_FreeSurface(s);
    if (x1 < 0) return {};
    // Rows run top-down in the picture, up in the scene.
    return {x0 / w, (h - 1 - y1) / h, (x1 + 1 - x0) / w, (y1 + 1 - y0) / h};
}

#else

SdlVideo::SdlVideo() = default;
SdlVideo::~SdlVideo() = default;
void useSdlBackends(engine::EngineConfig&) {}
engine::Rect opaquePart(const std::string&) { return {}; }

#endif

}  // namespace test
