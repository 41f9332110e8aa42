#include "support/sdl_backends.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#if LM_TEST_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#endif

namespace test {

// The pattern is placed inside single quotes in a shell command, so it must not contain one. No
// match, or no fc-list at all, yields an empty string.
std::string systemFontFile(const std::string& pattern) {
    // fc-list rather than fc-match: fc-match always answers with some font.
    const std::string cmd = "fc-list --format='%{file}\\n' ':family=" + pattern + "' 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[4096];
    std::string first;
    // Reading on after the first hit drains the pipe, so fc-list can finish writing before pclose
    // waits for it.
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && first.empty()) first = line;
    }
    pclose(p);
    return first;
}

const std::string& latinFont() {
    // Looked up once per process; an empty result is remembered as well.
    static const std::string path = systemFontFile("DejaVu Sans:style=Book:width=100");
    return path;
}

const std::string& arabicFont() {
    static const std::string path = systemFontFile("Amiri:style=Regular");
    return path;
}

#if LM_TEST_HAVE_SDL

SdlVideo::SdlVideo() {
    // SDL picks its driver during initialisation, so the hints have to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SdlVideo::~SdlVideo() {
    // SDL counts subsystem starts, so only a successful one is matched with a quit.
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
    if (!renderer) throw std::runtime_error("test: no SDL software renderer for real sizes");
    // The rasteriser takes the renderer by reference, so it is made before the pointer is moved
    // away. The move leaves the renderer object at the same address.
    config.text = std::make_unique<engine::SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
}

OpaqueMask::OpaqueMask(const std::string& picture) {
    SDL_Surface* loaded = IMG_Load((std::string(LM_TEST_RESOURCES) + "/" + picture).c_str());
    if (!loaded) return;
    // RGBA32 fixes the byte order in memory on every platform, which is why alpha is byte 3 of
    // each four below.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return;
    w_ = s->w;
    h_ = s->h;
    alpha_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
    for (int y = 0; y < h_; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond four bytes per pixel.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < w_; ++x)
            alpha_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = row[4 * x + 3] >= 128;
    }
    SDL_FreeSurface(s);
}

#else

OpaqueMask::OpaqueMask(const std::string&) {}

#endif

bool OpaqueMask::covers(float fx, float fy) const {
    // Rows are stored top-down while fy grows upwards, hence the flip: with 10 rows, fy 0.95 lands
    // in row 0. Using floor keeps slightly negative values negative, where a plain cast would pull
    // them into pixel 0.
    const float px = std::floor(fx * static_cast<float>(w_)), py = std::floor((1.f - fy) * static_cast<float>(h_));
    if (px < 0.f || py < 0.f || px >= static_cast<float>(w_) || py >= static_cast<float>(h_)) return false;
    return alpha_[static_cast<size_t>(py) * static_cast<size_t>(w_) + static_cast<size_t>(px)] != 0;
}

bool OpaqueMask::holds(const engine::Rect& drawn, const engine::Rect& r) const {
    // Rejecting flat rectangles here also prevents a division by zero in the lambda below.
    if (empty() || drawn.size.width <= 0.f || drawn.size.height <= 0.f) return false;
    const auto at = [&](float x, float y) {
        return covers((x - drawn.minX()) / drawn.size.width, (y - drawn.minY()) / drawn.size.height);
    };
    const auto along = [&](float ax, float ay, float bx, float by) {
        // A side of 100 gets 50 steps and 51 samples, both ends included. A side shorter than 4
        // gets a single step, so just its ends are tested.
        const int n = std::max(1, static_cast<int>(std::max(std::fabs(bx - ax), std::fabs(by - ay)) / 2.f));
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            if (!at(ax + (bx - ax) * t, ay + (by - ay) * t)) return false;
        }
        return true;
    };
    return along(r.minX(), r.minY(), r.minX(), r.maxY()) && along(r.maxX(), r.minY(), r.maxX(), r.maxY()) &&
           along(r.minX(), r.minY(), r.maxX(), r.minY()) && along(r.minX(), r.maxY(), r.maxX(), r.maxY());
}

#if !LM_TEST_HAVE_SDL

SdlVideo::SdlVideo() = default;
SdlVideo::~SdlVideo() = default;
void useSdlBackends(engine::EngineConfig&) { throw std::runtime_error("test: built without the SDL backends"); }

#endif

}  // namespace test
