// Sprite benchmark: the same frame of N moving, rotating, alpha-blended 64x64
// sprites drawn (a) by the engine's scene graph, every sprite driven by
// running actions, and (b) by a hand-written SDL loop that moves and turns
// the same sprites and draws them with SDL_RenderCopyExF. Median
// milliseconds per frame of each and the ratio (a)/(b), as CSV.
//
//   sprites [--renderer software|accelerated|all] [--counts 500,2000,8000] [--frames F]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine_compat.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "sprite_scene.h"

namespace {

using bench::Body;
using bench::kH;
using bench::kSize;
using bench::kStep;
using bench::kSwingSeconds;
using bench::kTurnSeconds;
using bench::kW;

// A soft-edged disc with a stripe, so that rotation and blending both cost what they do in a game.
SDL_Surface* ballSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel indices run from 0 to 63, so 31.5 is the exact middle and the disc comes out
            // symmetric.
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls from full to none over the last pixel of the radius: d = 31 or less
            // gives 1, d = 31.5 gives 0.5 (stored as 127), and d = 32 or more gives 0, so the
            // corners are fully transparent.
            const float a = std::clamp(32.f - d, 0.f, 1.f);
            const bool stripe = std::fabs(dy) < 6.f;
            // The pitch is in bytes and may include padding at the end of a row, so the row offset
            // comes from it, divided by 4 bytes a pixel, and not from kSize.
            p[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, stripe ? 255 : 40, stripe ? 220 : 160, 60,
                                                    static_cast<Uint8>(a * 255.f));
        }
    }
    return s;
}

double nowMs() {
    // The steady clock never jumps with wall-clock changes, so differences between two calls are
    // valid durations.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SDL_Renderer* makeRenderer(SDL_Window* w, bool software) {
    return SDL_CreateRenderer(w, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
}

// (a) The engine: sprites with actions, one director frame each.
double engineFrameMs(SDL_Window* window, bool software, int n, int frames) {
    SDL_Renderer* raw = makeRenderer(window, software);
    if (!raw) return -1;
    engine::setLogWriter(nullptr);
    auto renderer = std::make_unique<engine::SdlRenderer>(raw);
    SDL_Surface* ball = ballSurface();
    engine::TexturePtr texture = renderer->createTexture(ball, "bench/ball.png");
    SDL_FreeSurface(ball);
    engine::EngineConfig config;
    config.frameSize = {static_cast<float>(kW), static_cast<float>(kH)};
    config.fixedStep = true;
    // The rasterizer needs the renderer by reference, so it is built before the next line moves
    // the pointer away and leaves it null.
    config.text = std::make_unique<engine::SdlTextRasterizer>(*renderer);
    config.renderer = std::move(renderer);
    engine::fillHeadless(config);
    std::vector<double> times;
    {
        engine::Engine eng(std::move(config));
        // The design size equals the frame size, so the scene is drawn at scale 1 and a sprite
        // covers 64x64 pixels, as in the hand-written loop.
        eng.director().setDesignResolutionSize(kW, kH, engine::ResolutionPolicy::FixedWidth);
        eng.director().runWithScene(bench::spriteScene(texture, n));
        const int warm = 5;
        for (int f = 0; f < warm + frames; ++f) {
            const double t0 = nowMs();
            eng.director().mainLoop(kStep, true);
            // The first five frames run but are not recorded, which keeps one-off set-up costs out
            // of the median.
            if (f >= warm) times.push_back(nowMs() - t0);
        }
    }
    texture.reset();
    engine::setLogWriter(nullptr);
    return bench::median(times);
}

// (b) By hand: the same motion in plain arrays, drawn with the fastest correct calls.
double sdlFrameMs(SDL_Window* window, bool software, int n, int frames) {
    SDL_Renderer* r = makeRenderer(window, software);
    if (!r) return -1;
    SDL_Surface* ball = ballSurface();
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, ball);
    SDL_FreeSurface(ball);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    std::vector<Body> bs = bench::bodies(n);
    // Each frame is computed from this untouched copy, not from the frame before, so rounding
    // errors do not pile up.
    std::vector<Body> start = bs;
    std::vector<double> times;
    double clock = 0;
    const int warm = 5;
    for (int f = 0; f < warm + frames; ++f) {
        const double t0 = nowMs();
        clock += kStep;
        // The phase runs from 0 to 2 over one swing out and back, and the next line folds it into
        // a triangle: at clock 1.5 the phase is 1.5 and the swing 0.5, halfway home. This matches
        // the pair of opposite MoveBys.
        const double phase = std::fmod(clock, 2.0 * kSwingSeconds) / kSwingSeconds;
        const float swing = static_cast<float>(phase < 1.0 ? phase : 2.0 - phase);
        // The share of a full turn done so far: at clock 2.5 it is 0.5 / 2 = 0.25, which adds or
        // takes off 90 degrees depending on the spin.
        const float turn = static_cast<float>(std::fmod(clock, static_cast<double>(kTurnSeconds)) / kTurnSeconds);
        for (size_t i = 0; i < bs.size(); ++i) {
            bs[i].x = start[i].x + start[i].dx * swing;
            bs[i].y = start[i].y + start[i].dy * swing;
            bs[i].angle = start[i].angle + 360.f * turn * start[i].spin;
        }
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        // The same opacity as spriteScene gives its sprites, so both paths blend alike.
        SDL_SetTextureAlphaMod(t, 200);
        for (const Body& b : bs) {
            // Body positions are sprite centres with y counted upwards, while SDL wants the top
            // left corner with y counted downwards: y = 100 becomes 768 - 100 - 32 = 636. The null
            // centre passed below turns the sprite about its middle.
            const SDL_FRect dst{b.x - kSize / 2.f, kH - b.y - kSize / 2.f, kSize, kSize};
            SDL_RenderCopyExF(r, t, nullptr, &dst, b.angle, nullptr, SDL_FLIP_NONE);
        }
        // SDL may queue draw calls until the present, so the timing has to include it or much of
        // the drawing would go uncounted.
        SDL_RenderPresent(r);
        if (f >= warm) times.push_back(nowMs() - t0);
    }
    SDL_DestroyTexture(t);
    // A window can have only one renderer at a time, and the next measurement creates its own on
    // this same window.
    SDL_DestroyRenderer(r);
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    std::string which = "all";
    std::vector<int> counts = {500, 2000, 8000};
    int frames = 0;
    // Arguments are read as flag and value pairs; a last flag without a value is ignored, and so
    // are unknown pairs.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--renderer") which = argv[i + 1];
        if (flag == "--counts") counts = bench::parseCounts(argv[i + 1]);
        if (flag == "--frames") frames = std::atoi(argv[i + 1]);
    }
    // Software: the dummy video driver, as headless runs and CI have it.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // SDL picks its video driver during SDL_Init, so the hint has to come before it.
    if (which != "accelerated" && !display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sprites: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sprites", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "sprites: no window: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("renderer,sprites,engine_ms,sdl_ms,ratio\n");
    for (const bool software : {true, false}) {
        if ((software && which == "accelerated") || (!software && which == "software")) continue;
        if (!software) {
            SDL_Renderer* probe = makeRenderer(window, false);
            SDL_RendererInfo info{};
            // The name is read only once SDL_GetRendererInfo has succeeded, since it is null in
            // the zeroed struct.
            const bool real = probe && SDL_GetRendererInfo(probe, &info) == 0 &&
                              (info.flags & SDL_RENDERER_ACCELERATED) && std::string(info.name) != "software";
            // Destroyed even when it qualifies, to free the window for the measured renderers.
            if (probe) SDL_DestroyRenderer(probe);
            if (!real) {
                std::fprintf(stderr, "sprites: no accelerated renderer here; skipped\n");
                continue;
            }
        }
        for (int n : counts) {
            // Without --frames, large counts get fewer frames to keep the run short. Both defaults
            // are odd, so the median is a true middle sample: the 8th of 15 or the 21st of 41.
            const int f = frames > 0 ? frames : (n >= 8000 ? 15 : 41);
            // Alternate, so that a machine's slow moment hits both paths alike.
            const double a1 = engineFrameMs(window, software, n, f);
            const double b1 = sdlFrameMs(window, software, n, f);
            const double a2 = engineFrameMs(window, software, n, f);
            const double b2 = sdlFrameMs(window, software, n, f);
            // Each path keeps the lower of its two medians, so a disturbance during one run does
            // not reach the ratio.
            const double a = std::min(a1, a2), b = std::min(b1, b2);
            std::printf("%s,%d,%.2f,%.2f,%.3f\n", software ? "software" : "accelerated", n, a, b, b > 0 ? a / b : 0.0);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or
            // file.
            std::fflush(stdout);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
