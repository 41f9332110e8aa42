// The SDL renderer in its software form: nested transforms land on the
// expected pixels, the fast draw path is chosen where it is exact, and
// modulation, render targets and frame read-back behave.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "sdl/sdl_renderer.h"
#include "support/sdl_backends.h"

using engine::AffineTransform;
using engine::BlendMode;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr int kW = 320, kH = 240;

struct Rgba {
    int r, g, b, a;
};

// Node-style local -> parent: translate(pos) * rotate (clockwise, degrees) * scale * translate(-anchor*size).
AffineTransform nodeTransform(Vec2 pos, float degrees, float sx, float sy, Size size, Vec2 anchor = {0.5f, 0.5f}) {
    const float r = degrees * 3.14159265f / 180.f;
    const float c = std::cos(r), s = std::sin(r);
    const AffineTransform rot{c, -s, s, c, 0, 0};
    return AffineTransform::translation(pos.x, pos.y) * rot * AffineTransform::scaling(sx, sy) *
           AffineTransform::translation(-anchor.x * size.width, -anchor.y * size.height);
}

// Scene points (y up) -> frame pixels (y down).
AffineTransform toFrame() { return AffineTransform{1, 0, 0, -1, 0, static_cast<float>(kH)}; }

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(video_.ok()) << SDL_GetError();
        renderer_ = engine::SdlRenderer::createOffscreen(kW, kH);
        ASSERT_TRUE(renderer_);
    }

    // A 40x20 picture in four colours: red top-left, green top-right, blue
    // bottom-left, yellow bottom-right; any flip or turn moves them.
    engine::TexturePtr quadrants() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
        const Uint32 colours[4] = {SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
                                   SDL_MapRGBA(s->format, 0, 0, 255, 255),
                                   SDL_MapRGBA(s->format, 255, 255, 0, 255)};
        for (int q = 0; q < 4; ++q) {
            SDL_Rect r{(q % 2) * 20, (q / 2) * 10, 20, 10};
            SDL_FillRect(s, &r, colours[q]);
        }
        auto t = renderer_->createTexture(s, "quadrants");
        SDL_FreeSurface(s);
        return t;
    }

    engine::TexturePtr solid(int w, int h, Rgba c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr,
                     SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                 static_cast<Uint8>(c.b), static_cast<Uint8>(c.a)));
        auto t = renderer_->createTexture(s, "solid");
        SDL_FreeSurface(s);
        return t;
    }

    void readBack() {
        int w = 0, h = 0;
        ASSERT_TRUE(renderer_->readPixels(pixels_, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }

    // Pixel at frame pixel (x, y), y down.
    Rgba at(float fx, float fy) const {
        const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
        if (x < 0 || y < 0 || x >= kW || y >= kH) return {-1, -1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    test::SdlVideo video_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::vector<uint8_t> pixels_;
};

bool near(Rgba a, Rgba b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string show(Rgba c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return buf;
}

struct TransformCase {
    const char* name;
    float parentDeg, parentSx, parentSy;  // a parent node at the frame centre
    float deg, sx, sy;                     // the sprite, at (10, -5) in the parent
    enum Path { Copy, Rotated, Geometry } path;
};

}  // namespace

// Every quadrant of the picture lands where the nested transform puts it,
// and the draw goes down the path the transform allows: plain copies when
// axis-aligned (flips included), the rotated copy for rotation with any
// scale of the sprite's own, triangles only for a shear.
TEST_F(SdlRendererTest, NestedTransformsPutEveryQuadrantWhereTheTransformSays) {
    const TransformCase cases[] = {
        {"plain", 0, 1, 1, 0, 1, 1, TransformCase::Copy},
        {"flip x", 0, 1, 1, 0, -1, 1, TransformCase::Copy},
        {"flip y", 0, 1, 1, 0, 1, -1, TransformCase::Copy},
        {"flip both", 0, 1, 1, 0, -1, -1, TransformCase::Copy},
        {"scaled 2.5 by 1.5", 0, 1, 1, 0, 2.5f, 1.5f, TransformCase::Copy},
        {"quarter turn", 0, 1, 1, 90, 1, 1, TransformCase::Rotated},
        {"half turn", 0, 1, 1, 180, 1, 1, TransformCase::Copy},
        {"turned 30", 0, 1, 1, 30, 1, 1, TransformCase::Rotated},
        {"turned -135 scaled 2", 0, 1, 1, -135, 2, 2, TransformCase::Rotated},
        {"turned 60, flipped x", 0, 1, 1, 60, -1.5f, 1.5f, TransformCase::Rotated},
        {"own non-uniform scale, turned", 0, 1, 1, 25, 2, 1, TransformCase::Rotated},
        {"parent turned, child flipped y", 40, 1.5f, 1.5f, 10, 1, -1, TransformCase::Rotated},
        {"parent stretched, child turned", 0, 2, 1, 30, 1, 1, TransformCase::Geometry},
        {"parent turned, child stretched", 30, 1, 1, 0, 2.5f, 1, TransformCase::Rotated},
        {"parent stretched and turned, child turned", 20, 1, 2, 45, 1, 1, TransformCase::Geometry},
    };
    auto tex = quadrants();
    ASSERT_TRUE(tex);
    const Size size = tex->size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parent = nodeTransform({kW / 2.f, kH / 2.f}, c.parentDeg, c.parentSx, c.parentSy, {0, 0});
        const auto child = nodeTransform({10, -5}, c.deg, c.sx, c.sy, size);
        const auto m = toFrame() * parent * child;
        const auto before = renderer_->counters();
        renderer_->keepNextFrame();
        renderer_->beginFrame(Color4B{0, 0, 0, 255});
        renderer_->drawTexture(*tex, Rect{0, 0, 40, 20}, size, m, Color4B{255, 255, 255, 255}, BlendMode::Alpha);
        renderer_->endFrame();
        readBack();
        const auto& after = renderer_->counters();
        switch (c.path) {
            case TransformCase::Copy: EXPECT_EQ(after.copies, before.copies + 1); break;
            case TransformCase::Rotated: EXPECT_EQ(after.rotatedCopies, before.rotatedCopies + 1); break;
            case TransformCase::Geometry: EXPECT_EQ(after.geometry, before.geometry + 1); break;
        }
        // Quadrant centres in local space (y up: the picture's top row is at y = 20).
        const struct {
            Vec2 local;
            Rgba colour;
        } probes[] = {{{10, 15}, {255, 0, 0, 255}},
                      {{30, 15}, {0, 255, 0, 255}},
                      {{10, 5}, {0, 0, 255, 255}},
                      {{30, 5}, {255, 255, 0, 255}}};
        for (const auto& p : probes) {
            const Vec2 px = m.apply(p.local);
            EXPECT_TRUE(near(at(px.x, px.y), p.colour))
                << "at " << px.x << "," << px.y << " got " << show(at(px.x, px.y)) << " want " << show(p.colour);
        }
        // Just outside each edge's middle: nothing drawn.
        const Vec2 outside[] = {{-3, 10}, {43, 10}, {20, -3}, {20, 23}};
        for (const auto& o : outside) {
            const Vec2 px = m.apply(o);
            EXPECT_TRUE(near(at(px.x, px.y), {0, 0, 0, 255})) << "outside at " << px.x << "," << px.y;
        }
    }
}

// An axis-aligned sprite covers exactly its rectangle: no pixel lost or
// added at the edges, also at half-pixel positions.
TEST_F(SdlRendererTest, AxisAlignedSpriteCoversExactlyItsPixels) {
    auto tex = solid(16, 8, {255, 255, 255, 255});
    const auto m = toFrame() * nodeTransform({100, 100}, 0, 1, 1, {16, 8}, {0, 0});
    renderer_->keepNextFrame();
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    renderer_->drawTexture(*tex, Rect{0, 0, 16, 8}, {16, 8}, m, Color4B{255, 255, 255, 255}, BlendMode::Alpha);
    renderer_->endFrame();
    readBack();
    // Local (0,0)-(16,8) at (100,100) y up: pixel columns 100..115, rows 240-108 .. 240-101.
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(static_cast<float>(x), static_cast<float>(y)).r > 128) {
                ++lit;
                EXPECT_TRUE(x >= 100 && x < 116 && y >= 132 && y < 140) << x << "," << y;
            }
    EXPECT_EQ(lit, 16 * 8);
}

// Colour and opacity modulate the picture on every path, and one draw's
// modulation never leaks into the next (the software renderer's triangles
// write their vertex colour into the texture).
TEST_F(SdlRendererTest, ModulationAppliesPerDrawOnEveryPath) {
    auto tex = solid(20, 20, {255, 255, 255, 255});
    const Size size{20, 20};
    const auto sheared = [&](float x) {
        return toFrame() * AffineTransform::translation(x, 60) * AffineTransform{2, 0, 0, 1, 0, 0} *
               nodeTransform({0, 0}, 30, 1, 1, size);
    };
    const auto turned = [&](float x) { return toFrame() * nodeTransform({x, 120}, 30, 1, 1, size); };
    const auto straight = [&](float x) { return toFrame() * nodeTransform({x, 180}, 0, 1, 1, size); };
    // Each draw follows one of another path with another modulation.
    const struct {
        AffineTransform m;
        Color4B mod;
        Rgba want;
    } draws[] = {
        {sheared(40), {255, 0, 0, 255}, {255, 0, 0, 255}},
        {turned(40), {0, 255, 0, 255}, {0, 255, 0, 255}},
        {straight(40), {255, 255, 255, 128}, {128, 128, 128, 255}},
        {sheared(160), {255, 255, 255, 255}, {255, 255, 255, 255}},
        {straight(160), {0, 0, 255, 255}, {0, 0, 255, 255}},
        {turned(160), {255, 255, 255, 64}, {64, 64, 64, 255}},
        {sheared(280), {0, 255, 255, 128}, {0, 128, 128, 255}},
        {straight(280), {255, 255, 255, 255}, {255, 255, 255, 255}},
        {turned(280), {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    renderer_->keepNextFrame();
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    for (const auto& d : draws)
        renderer_->drawTexture(*tex, Rect{0, 0, 20, 20}, size, d.m, d.mod, BlendMode::Alpha);
    renderer_->endFrame();
    readBack();
    for (size_t k = 0; k < std::size(draws); ++k) {
        const Vec2 c = draws[k].m.apply({10, 10});
        EXPECT_TRUE(near(at(c.x, c.y), draws[k].want, 3)) << "draw " << k << ": " << show(at(c.x, c.y));
    }
}

// Filled rectangles: opaque, translucent over what is below, and turned.
TEST_F(SdlRendererTest, FilledRectanglesBlendAndFollowTheirTransform) {
    renderer_->keepNextFrame();
    renderer_->beginFrame(Color4B{0, 0, 255, 255});
    renderer_->fillRect(Rect{0, 0, 50, 50}, toFrame() * AffineTransform::translation(10, 10),
                        Color4B{255, 0, 0, 255});
    renderer_->fillRect(Rect{0, 0, 50, 50}, toFrame() * AffineTransform::translation(100, 10),
                        Color4B{255, 255, 255, 128});
    const auto turned = toFrame() * nodeTransform({250, 60}, 45, 1, 1, {40, 40});
    renderer_->fillRect(Rect{0, 0, 40, 40}, turned, Color4B{0, 255, 0, 255});
    renderer_->endFrame();
    readBack();
    EXPECT_TRUE(near(at(35, kH - 35), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(9, kH - 35), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(125, kH - 35), {128, 128, 255, 255}, 3)) << show(at(125, kH - 35));
    EXPECT_TRUE(near(at(250, kH - 60), {0, 255, 0, 255}));
    // A 45-degree diamond reaches further than the square's half side along x...
    EXPECT_TRUE(near(at(250 + 26, kH - 60), {0, 255, 0, 255}));
    // ...and leaves the square's corner region empty.
    EXPECT_TRUE(near(at(250 + 18, kH - 60 - 18), {0, 0, 255, 255}));
}

// What is drawn into a render target shows when the target is drawn, and
// the target starts out transparent each time it is made the target.
TEST_F(SdlRendererTest, RenderTargetHoldsWhatWasDrawnIntoIt) {
    auto target = renderer_->createRenderTarget(64, 64);
    ASSERT_TRUE(target);
    const AffineTransform intoTarget{1, 0, 0, -1, 0, 64};
    for (int pass = 0; pass < 2; ++pass) {
        renderer_->keepNextFrame();
        renderer_->beginFrame(Color4B{0, 0, 0, 255});
        renderer_->setRenderTarget(target);
        if (pass == 0) renderer_->fillRect(Rect{0, 0, 32, 64}, intoTarget, Color4B{255, 255, 0, 255});
        renderer_->setRenderTarget(nullptr);
        const auto m = toFrame() * AffineTransform::translation(100, 100);
        renderer_->drawTexture(*target, Rect{0, 0, 64, 64}, {64, 64}, m, Color4B{255, 255, 255, 255},
                               BlendMode::Alpha);
        renderer_->endFrame();
        readBack();
        const Rgba left = at(110, kH - 130), right = at(150, kH - 130);
        if (pass == 0) {
            EXPECT_TRUE(near(left, {255, 255, 0, 255})) << show(left);
        } else {
            EXPECT_TRUE(near(left, {0, 0, 0, 255})) << "target not cleared: " << show(left);
        }
        EXPECT_TRUE(near(right, {0, 0, 0, 255})) << show(right);
    }
}

// Opacity is found when the picture becomes a texture: one pixel below full
// opacity, a colour key or a translucent palette entry keeps it blended.
TEST_F(SdlRendererTest, APictureIsOpaqueOnlyWhenEveryPixelIs) {
    struct Case {
        const char* name;
        SDL_Surface* surface;
        bool opaque;
    };
    auto rgba = [](Uint8 cornerAlpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
        SDL_Rect last{29, 19, 1, 1};
        SDL_FillRect(s, &last, SDL_MapRGBA(s->format, 10, 200, 30, cornerAlpha));
        return s;
    };
    auto paletted = [](Uint8 alpha, bool key, Uint32 fill = 1) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_Color colours[2] = {{200, 0, 0, 255}, {0, 0, 200, alpha}};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
        SDL_FillRect(s, nullptr, fill);
        if (key) SDL_SetColorKey(s, SDL_TRUE, 0);
        return s;
    };
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 1, 2, 3));
    Case cases[] = {
        {"all pixels at full opacity", rgba(255), true},
        {"the last pixel at 254", rgba(254), false},
        {"the last pixel clear", rgba(0), false},
        {"no alpha channel", rgb, true},
        {"opaque palette", paletted(255, false), true},
        {"palette entry in use is translucent", paletted(128, false), false},
        {"translucent palette entry nobody uses", paletted(128, false, 0), true},
        {"colour key", paletted(255, true), false},
    };
    for (const Case& c : cases) {
        auto tex = renderer_->createTexture(c.surface, c.name);
        SDL_FreeSurface(c.surface);
        ASSERT_TRUE(tex) << c.name;
        EXPECT_EQ(tex->isOpaque(), c.opaque) << c.name;
    }
}

// Unblended drawing covers only the picture's own pixels on every path: the
// corners of a turned or sheared picture's bounds keep what was below.
TEST_F(SdlRendererTest, AnOpaquePictureDrawnUnblendedLeavesItsSurroundingsAlone) {
    auto tex = solid(40, 40, {200, 40, 40, 255});
    ASSERT_TRUE(tex->isOpaque());
    struct Case {
        const char* name;
        AffineTransform m;
    } cases[] = {
        {"turned", toFrame() * nodeTransform({160, 120}, 45.f, 1.f, 1.f, {40, 40})},
        {"sheared", toFrame() * AffineTransform{1, 0, 0.8f, 1, 0, 0} *
                        nodeTransform({160, 120}, 0.f, 1.f, 1.f, {40, 40})},
    };
    for (const Case& c : cases) {
        renderer_->keepNextFrame();
        renderer_->beginFrame(Color4B{0, 0, 90, 255});
        renderer_->drawTexture(*tex, Rect{0, 0, 40, 40}, {40, 40}, c.m, Color4B{255, 255, 255, 255},
                               BlendMode::Opaque);
        renderer_->endFrame();
        readBack();
        const Vec2 centre = c.m.apply({20, 20});
        EXPECT_TRUE(near(at(centre.x, centre.y), {200, 40, 40, 255})) << c.name << show(at(centre.x, centre.y));
        const Rect bounds = c.m.applyToRect({0, 0, 40, 40});
        const Rgba corner = at(bounds.minX() + 2, bounds.minY() + 2);
        EXPECT_TRUE(near(corner, {0, 0, 90, 255})) << c.name << ": corner " << show(corner);
    }
}

// A turned picture is drawn by the renderer itself, from the picture's own
// pixels and only where it lands on the frame, instead of by SDL's rotated
// copy: every pixel of one has its like within a pixel of the same place in
// the other (the two round the picture's place and its nearest texels
// apart by up to a pixel). SDL's own way is still taken for a tinted
// picture, which is how it is reached here.
TEST_F(SdlRendererTest, ATurnedPictureDrawnInPlaceLooksLikeSdlsRotatedCopy) {
    // A small picture, read as it is, and one large enough to be read from its tiled copy.
    for (const Size size : {Size{300, 200}, Size{700, 460}}) {
        SCOPED_TRACE(size.width);
        const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        // A see-through gradient with an opaque band, larger than the frame once
        // turned, clear on its left fifth but for the band. In the format the
        // decoded pictures come in (palettes are converted to it).
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const Uint8 a = y >= h * 9 / 20 && y < h * 11 / 20 ? 255
                                : x < w / 5                          ? 0
                                                                     : static_cast<Uint8>((x * 255) / (s->w - 1));
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    SDL_MapRGBA(s->format, static_cast<Uint8>(x % 256), static_cast<Uint8>(y % 256),
                                static_cast<Uint8>(200 - x % 7), a);
            }
        auto tex = renderer_->createTexture(s, "gradient");
        SDL_FreeSurface(s);
        ASSERT_TRUE(tex);
        for (const float degrees : {30.f, -70.f, 135.f}) {
            SCOPED_TRACE(degrees);
            std::vector<uint8_t> frames[2];
            for (int way = 0; way < 2; ++way) {
                const auto rotatedBefore = renderer_->counters().rotatedCopies;
                const auto inPlaceBefore = renderer_->counters().turnedInPlace;
                renderer_->keepNextFrame();
                renderer_->beginFrame(Color4B{30, 60, 90, 255});
                // The second way tints red by 1/255: SDL's path, all but the same colours.
                const Color4B mod = way == 0 ? Color4B{255, 255, 255, 200} : Color4B{254, 255, 255, 200};
                renderer_->drawTexture(*tex, Rect{0, 0, size.width, size.height}, size,
                                       toFrame() * nodeTransform({150, 110}, degrees, 1, 1, size), mod,
                                       BlendMode::Alpha);
                renderer_->endFrame();
                EXPECT_EQ(renderer_->counters().rotatedCopies, rotatedBefore + 1);
                EXPECT_EQ(renderer_->counters().turnedInPlace, inPlaceBefore + (way == 0 ? 1 : 0));
                readBack();
                frames[way] = pixels_;
            }
            const auto px = [&](int way, int x, int y) {
                const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
                return Rgba{frames[way][i], frames[way][i + 1], frames[way][i + 2], 255};
            };
            size_t unlike = 0, covered = 0;
            for (int y = 1; y + 1 < kH; ++y)
                for (int x = 1; x + 1 < kW; ++x) {
                    if (!near(px(1, x, y), {30, 60, 90, 255}, 0)) ++covered;
                    bool like = false;
                    for (int dy = -1; dy <= 1 && !like; ++dy)
                        for (int dx = -1; dx <= 1 && !like; ++dx)
                            like = near(px(0, x, y), px(1, x + dx, y + dy), 3);
                    if (!like) ++unlike;
                }
            EXPECT_GT(covered, static_cast<size_t>(kW * kH / 3));
            EXPECT_LT(unlike, covered / 200) << unlike << " of " << covered << " pixels have no like nearby";
        }
    }
}

// A blended fill drawn into the frame directly gives exactly SDL's own
// blended fill, every channel and the frame's alpha, over any background.
TEST_F(SdlRendererTest, ABlendedFillInPlaceMatchesSdlsFillToTheBit) {
    struct Case {
        Color4B background, fill;
    };
    const Case cases[] = {
        {{120, 200, 255, 255}, {0, 0, 0, 150}},  // the result screen's dimmer
        {{200, 120, 40, 255}, {0, 0, 0, 1}},     // a fade's first step
        {{255, 255, 255, 255}, {0, 0, 0, 254}}, {{13, 77, 250, 90}, {255, 128, 3, 128}},
        {{255, 0, 255, 0}, {12, 250, 99, 200}},
    };
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(reference);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(reference);
    ASSERT_TRUE(sdl);
    const SDL_Rect area{-7, 30, 200, 100};  // reaches past the frame's left edge
    for (const Case& c : cases) {
        SCOPED_TRACE(show({c.fill.r, c.fill.g, c.fill.b, c.fill.a}));
        const auto before = renderer_->counters().filledInPlace;
        renderer_->keepNextFrame();
        renderer_->beginFrame(c.background);
        renderer_->fillRect(
            Rect{0, 0, static_cast<float>(area.w), static_cast<float>(area.h)},
            AffineTransform{1, 0, 0, -1, static_cast<float>(area.x), static_cast<float>(area.y + area.h)},
            c.fill);
        renderer_->endFrame();
        EXPECT_EQ(renderer_->counters().filledInPlace, before + 1);
        readBack();

        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, c.background.r, c.background.g, c.background.b, c.background.a);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, c.fill.r, c.fill.g, c.fill.b, c.fill.a);
        SDL_RenderFillRect(sdl, &area);
        SDL_RenderFlush(sdl);
        std::vector<uint8_t> expected(static_cast<size_t>(kW) * kH * 4);
        ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, expected.data(), kW * 4), 0);
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) differ += expected[i] != pixels_[i];
        EXPECT_EQ(differ, 0u);
        // And the fill did change the pixels it covers.
        const Rgba inside = at(20, 50), outside = at(250, 50);
        EXPECT_FALSE(inside.r == outside.r && inside.g == outside.g && inside.b == outside.b &&
                     inside.a == outside.a);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(reference);
}

// An opaque picture drawn unblended and unscaled is copied into the frame
// directly: each pixel where the picture lands, cut at the frame's edges,
// and nothing around it.
TEST_F(SdlRendererTest, AnUnblendedCopyInPlacePutsEveryPixelWhereItBelongs) {
    auto tex = quadrants();
    ASSERT_TRUE(tex->isOpaque());
    const int lefts[] = {-10, 100, kW - 15};
    for (const int left : lefts) {
        SCOPED_TRACE(left);
        const int top = left < 0 ? -4 : 50;
        const auto before = renderer_->counters().copiedInPlace;
        renderer_->keepNextFrame();
        renderer_->beginFrame(Color4B{0, 0, 90, 255});
        renderer_->drawTexture(*tex, Rect{0, 0, 40, 20}, {40, 20},
                               AffineTransform{1, 0, 0, -1, static_cast<float>(left), static_cast<float>(top + 20)},
                               Color4B{255, 255, 255, 255}, BlendMode::Opaque);
        renderer_->endFrame();
        EXPECT_EQ(renderer_->counters().copiedInPlace, before + 1);
        readBack();
        size_t wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int px = x - left, py = y - top;
                Rgba want{0, 0, 90, 255};
                if (px >= 0 && px < 40 && py >= 0 && py < 20) {
                    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
                    want = colours[(py / 10) * 2 + px / 20];
                }
                const Rgba got = at(static_cast<float>(x), static_cast<float>(y));
                wrong += !(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// An alpha-blended picture drawn unscaled into the frame directly gives
// exactly what SDL's own blended copy gives, every channel and the frame's
// alpha, over a background of every colour and alpha, tinted or not.
TEST_F(SdlRendererTest, ABlendedCopyInPlaceMatchesSdlsCopyToTheBit) {
    Uint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Texels of random colour; alpha from the case (negative: random).
    const auto picture = [&](int w, int h, int alpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < w * h; ++i) {
            const Uint32 c = next() >> 8;
            Uint32 a = alpha >= 0 ? static_cast<Uint32>(alpha) : next() >> 24;
            // Runs of clear and opaque texels, as pictures have them.
            if (alpha < 0 && (i / 7) % 3 == 0) a = (i / 21) % 2 ? 255 : 0;
            px[i] = (a << 24) | (c & 0xFFFFFFu);
        }
        return s;
    };
    struct Case {
        const char* name;
        int w, h, alpha, x, y;
        Color4B mod;
        int dw = 0, dh = 0;  // drawn at this size; 0: the picture's
    };
    const Color4B white{255, 255, 255, 255};
    const Case cases[] = {
        {"mixed, inside, odd width", 37, 13, -1, 20, 30, white},
        {"mixed, cut at the left and top", 61, 41, -1, -9, -5, white},
        {"mixed, cut at the right and bottom", 45, 33, -1, kW - 20, kH - 11, white},
        {"opaque", 17, 9, 255, 100, 100, white},
        {"clear", 17, 9, 0, 100, 100, white},
        {"half", 33, 21, 128, 3, 200, white},
        {"almost clear", 16, 8, 1, 150, 10, white},
        {"almost opaque", 15, 7, 254, 150, 40, white},
        {"mixed, alpha modulated", 37, 13, -1, 20, 30, {255, 255, 255, 140}},
        {"opaque, alpha modulated, cut", 40, 20, 255, -3, kH - 7, {255, 255, 255, 200}},
        {"mixed, tinted", 29, 31, -1, kW - 25, 60, {250, 128, 7, 255}},
        {"mixed, tinted and alpha modulated", 29, 31, -1, 60, 60, {90, 200, 255, 77}},
        {"mixed, scaled up", 29, 13, -1, 10, 100, white, 71, 40},
        {"mixed, scaled down", 64, 50, -1, 200, 20, white, 23, 17},
        {"mixed, scaled one way, tinted", 30, 30, -1, 120, 150, {200, 100, 50, 180}, 30, 61},
    };
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(reference);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(reference);
    ASSERT_TRUE(sdl);
    SDL_Surface* bgSurface = picture(kW, kH, -1);  // the frame's alpha varies too
    const auto background = renderer_->createTexture(bgSurface, "background");
    SDL_Texture* bgRef = SDL_CreateTextureFromSurface(sdl, bgSurface);
    ASSERT_TRUE(bgRef);
    SDL_SetTextureBlendMode(bgRef, SDL_BLENDMODE_NONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = picture(c.w, c.h, c.alpha);
        const auto tex = renderer_->createTexture(s, c.name);
        const auto before = renderer_->counters().blendedInPlace;
        renderer_->keepNextFrame();
        renderer_->beginFrame(Color4B{0, 0, 0, 255});
        renderer_->drawTexture(*background, Rect{0, 0, kW, kH}, {kW, kH}, AffineTransform{1, 0, 0, -1, 0, kH},
                               Color4B{255, 255, 255, 255}, BlendMode::Opaque);
        const int dw = c.dw ? c.dw : c.w, dh = c.dh ? c.dh : c.h;
        renderer_->drawTexture(*tex, Rect{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)},
                               {static_cast<float>(dw), static_cast<float>(dh)},
                               AffineTransform{1, 0, 0, -1, static_cast<float>(c.x), static_cast<float>(c.y + dh)},
                               c.mod, BlendMode::Alpha);
        renderer_->endFrame();
        EXPECT_EQ(renderer_->counters().blendedInPlace, before + 1);
        readBack();

        SDL_Texture* ref = SDL_CreateTextureFromSurface(sdl, s);
        ASSERT_TRUE(ref);
        SDL_SetTextureBlendMode(ref, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(ref, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(ref, c.mod.a);
        SDL_RenderCopy(sdl, bgRef, nullptr, nullptr);
        const SDL_Rect dst{c.x, c.y, dw, dh};
        SDL_RenderCopy(sdl, ref, nullptr, &dst);
        SDL_RenderFlush(sdl);
        std::vector<uint8_t> expected(static_cast<size_t>(kW) * kH * 4);
        ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, expected.data(), kW * 4), 0);
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) differ += expected[i] != pixels_[i];
        EXPECT_EQ(differ, 0u);
        SDL_DestroyTexture(ref);
        SDL_FreeSurface(s);
    }
    SDL_DestroyTexture(bgRef);
    SDL_FreeSurface(bgSurface);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(reference);
}
