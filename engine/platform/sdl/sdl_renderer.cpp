// SDL renderer backend: textures from SDL2_image, draws by transform,
// render targets for transitions, frames read back for screenshots.
// Limitations: software renderer: premultiplied blending falls back to plain
// alpha (right for the opaque pictures that come premultiplied) and
// scaling takes the nearest pixel.
// Dependencies: SDL2 and SDL2_image.
#include "sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/color_bytes.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Pictures of this many pixel bytes or more are drawn turned from a tiled
// copy: past the caches, reading one row by row costs a page a texel.
constexpr size_t kTiledPictureBytes = size_t{1} << 20;

// Transforms within this of orthogonal are drawn as a rotated rectangle.
constexpr float kOrthoTolerance = 1e-4f;
// Angles within this many degrees of a multiple of 90 snap to it, so that
// float noise never sends an axis-aligned sprite down the rotation path.
constexpr double kAngleSnap = 1e-3;

float roundPx(float v) { return std::floor(v + 0.5f); }

SDL_Color sdlColor(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Whether every pixel of the picture `s` is at full opacity; `pixels` is the
// same picture, possibly converted already.
bool fullyOpaque(SDL_Surface* s, SDL_Surface* pixels) {
    if (SDL_HasColorKey(s)) return false;
    const SDL_PixelFormat* f = s->format;
    if (!f->palette && f->Amask == 0) return true;  // no alpha at all
    if (f->palette && std::all_of(f->palette->colors, f->palette->colors + f->palette->ncolors,
                                  [](const SDL_Color& c) { return c.a == 255; }))
        return true;  // no colour of it is see-through
    // Palettes (with their own alpha) and narrow formats: looked at as 32 bits.
    SDL_Surface* c = pixels;
    if (c->format->BytesPerPixel != 4 || c->format->Amask == 0) {
        c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!c) return false;
    }
    bool opaque = true;
    const Uint32 amask = c->format->Amask;
    if (SDL_LockSurface(c) == 0) {
        for (int y = 0; y < c->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(c->pixels) + y * c->pitch);
            for (int x = 0; x < c->w; ++x) {
                if ((row[x] & amask) != amask) {
                    opaque = false;
                    break;
                }
            }
        }
        SDL_UnlockSurface(c);
    } else {
        opaque = false;
    }
    if (c != pixels) SDL_FreeSurface(c);
    return opaque;
}

}  // namespace

SdlTexture::SdlTexture(std::shared_ptr<SdlRenderContext> context, SDL_Texture* handle, int width, int height,
                       std::string path)
    : Texture(width, height, std::move(path)), context_(std::move(context)), handle_(handle) {}

SdlTexture::~SdlTexture() {
    // SDL_DestroyRenderer has already freed the textures of a gone renderer.
    if (handle_ && context_ && context_->renderer) SDL_DestroyTexture(handle_);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : context_(std::make_shared<SdlRenderContext>()), surface_(surface) {
    context_->renderer = renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
    }
}

SdlRenderer::~SdlRenderer() {
    SDL_DestroyRenderer(context_->renderer);
    context_->renderer = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logWarning("renderer: no %dx%d frame in memory: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        logWarning("renderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(r, surface);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool software, bool vsync) {
    Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync && !software) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) {
        logWarning("renderer: no %s renderer for the window: %s", software ? "software" : "accelerated",
                   SDL_GetError());
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(r);
    renderer->window_ = window;
    if (renderer->isSoftware() != software) {
        // SDL may answer an accelerated request with its software renderer.
        logWarning("renderer: asked for the %s renderer, SDL made the %s one", software ? "software" : "accelerated",
                   renderer->name());
        return nullptr;
    }
    return renderer;
}

namespace {

// Pixels ready for SDL_CreateTextureFromSurface, with their opacity known.
struct SdlDecoded final : DecodedPicture {
    SdlDecoded(SDL_Surface* s, bool o) : surface(s), opaque(o) {}
    ~SdlDecoded() override { SDL_FreeSurface(surface); }
    SdlDecoded(const SdlDecoded&) = delete;
    SdlDecoded& operator=(const SdlDecoded&) = delete;
    SDL_Surface* surface;
    bool opaque;
};

// A palette picture is converted once to the textures' own format, and that
// copy serves both the texture and the opacity check: SDL's texture path
// converts palettes slowly, and the check would convert again. Other formats
// go to SDL as they are (one conversion there). The result is `decoded`
// itself or a new surface.
//
// For the software renderer, 32-bit pictures in another byte order (PNGs
// with transparency decode to RGBA) are converted to ARGB8888 as well, a
// copy of the same size: its textures lock for turned drawing
// (drawTurnedInPlace).
SDL_Surface* inTextureFormat(SDL_Surface* decoded, bool software) {
    const bool otherOrder = software && decoded->format->BytesPerPixel == 4 &&
                            decoded->format->format != SDL_PIXELFORMAT_ARGB8888;
    if (!decoded->format->palette && !otherOrder) return decoded;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    return argb ? argb : decoded;
}

// Takes `decoded`.
std::unique_ptr<SdlDecoded> prepared(SDL_Surface* decoded, bool software) {
    SDL_Surface* surface = inTextureFormat(decoded, software);
    const bool opaque = fullyOpaque(decoded, surface);
    if (surface != decoded) SDL_FreeSurface(decoded);
    return std::make_unique<SdlDecoded>(surface, opaque);
}

// Only the PNG decoder: every picture we ship is one, and its size has been
// checked from the header before we get here.
// Logs nothing: a worker thread calls it. `why` says why a file would not
// open (a folder or a FIFO in the picture's place among them); empty when
// it opened and would not decode.
SDL_Surface* decodePng(const std::string& fullPath, std::string* why) {
    std::FILE* f = FileUtils::openRegularStream(fullPath, why);
    if (!f) return nullptr;
    SDL_RWops* file = SDL_RWFromFP(f, SDL_TRUE);
    if (!file) std::fclose(f);
    return file ? IMG_LoadTyped_RW(file, 1, "PNG") : nullptr;
}

// A picture our own drawing can read: a streaming ARGB8888 texture (those
// lock without a copy) holding all of `src`.
bool readableInPlace(SDL_Texture* t, const SDL_Rect& src) {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    return SDL_QueryTexture(t, &format, &access, &tw, &th) == 0 && access == SDL_TEXTUREACCESS_STREAMING &&
           format == SDL_PIXELFORMAT_ARGB8888 && src.x >= 0 && src.y >= 0 && src.w > 0 && src.h > 0 &&
           src.x + src.w <= tw && src.y + src.h <= th;
}

inline Uint32 div255(Uint32 v) { return (v + 1 + (v >> 8)) >> 8; }

// SDL's generic blit, to the bit: the texel's colour times the modulation,
// then times its alpha (itself times the modulation's), each truncated
// x / 255; then s + d * (255 - a) / 255 for every byte, the alpha's too. A
// clear texel leaves the pixel as it is.
inline Uint32 blendModulated(Uint32 s, Uint32 d, Color4B mod) {
    const Uint32 a = div255((s >> 24) * mod.a);
    if (a == 0) return d;
    Uint32 r = div255(((s >> 16) & 0xFFu) * mod.r), g = div255(((s >> 8) & 0xFFu) * mod.g),
           b = div255((s & 0xFFu) * mod.b);
    if (a < 255) {
        r = div255(r * a);
        g = div255(g * a);
        b = div255(b * a);
    }
    const Uint32 inv = 255 - a;
    return ((a + div255((d >> 24) * inv)) << 24) | ((r + div255(((d >> 16) & 0xFFu) * inv)) << 16) |
           ((g + div255(((d >> 8) & 0xFFu) * inv)) << 8) | (b + div255((d & 0xFFu) * inv));
}

}  // namespace

TexturePtr SdlRenderer::createTexture(SDL_Surface* decoded, std::string path) {
    SDL_Surface* surface = inTextureFormat(decoded, software_);
    TexturePtr t = makeTexture(surface, fullyOpaque(decoded, surface), path);
    if (surface != decoded) SDL_FreeSurface(surface);
    return t;
}

std::unique_ptr<DecodedPicture> SdlRenderer::decodePicture(const std::string& fullPath) {
    SDL_Surface* s = decodePng(fullPath, nullptr);
    if (!s) return nullptr;
    return prepared(s, software_);
}

TexturePtr SdlRenderer::textureFromDecoded(std::unique_ptr<DecodedPicture> picture, const std::string& path) {
    auto* decoded = dynamic_cast<SdlDecoded*>(picture.get());
    return decoded ? makeTexture(decoded->surface, decoded->opaque, path) : nullptr;
}

// The software renderer's ARGB8888 pictures (the palette ones among them,
// converted on decoding) are streaming textures: locking one gives its own
// pixels without a copy, which a turned picture is drawn from
// (drawTurnedInPlace). Other formats go to SDL as before: a conversion here
// would hold a second copy of the picture.
SDL_Texture* SdlRenderer::softwareTexture(SDL_Surface* surface) {
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(handle(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (!t) return nullptr;
    if (SDL_LockSurface(surface) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    return t;
}

TexturePtr SdlRenderer::makeTexture(SDL_Surface* surface, bool opaque, const std::string& path) {
    SDL_Texture* t = software_ && surface->w > 0 && surface->h > 0 ? softwareTexture(surface) : nullptr;
    if (!t) t = SDL_CreateTextureFromSurface(handle(), surface);
    if (!t) {
        logWarning("renderer: cannot make a texture of %s: %s", path.empty() ? "a picture" : path.c_str(),
                   SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Nearest keeps the software renderer fast and its pixels exact.
    SDL_SetTextureScaleMode(t, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    auto tex = std::make_shared<SdlTexture>(context_, t, surface->w, surface->h, path);
    tex->setOpaque(opaque);
    return tex;
}

TexturePtr SdlRenderer::loadTexture(const std::string& fullPath) {
    std::string why;
    SDL_Surface* s = decodePng(fullPath, &why);
    if (!s && !why.empty()) {
        logWarning("renderer: cannot read %s: %s", fullPath.c_str(), why.c_str());
        return nullptr;
    }
    if (!s) {
        logWarning("renderer: cannot decode %s: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    return textureFromDecoded(prepared(s, software_), fullPath);
}

TexturePtr SdlRenderer::createRenderTarget(int width, int height) {
    SDL_Texture* t =
        SDL_CreateTexture(handle(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) {
        logWarning("renderer: no %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(context_, t, width, height, std::string{});
}

Size SdlRenderer::frameSize() const {
    if (logicalW_ > 0) return {static_cast<float>(logicalW_), static_cast<float>(logicalH_)};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(handle(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderer::setLogicalSize(int width, int height) {
    logicalW_ = width;
    logicalH_ = height;
    SDL_RenderSetLogicalSize(handle(), width, height);
}

void SdlRenderer::beginFrame(Color4B clear) {
    SDL_SetRenderTarget(handle(), nullptr);
    SDL_SetRenderDrawBlendMode(handle(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(handle(), clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(handle());
}

void SdlRenderer::setRenderTarget(const TexturePtr& target) {
    SDL_Texture* t = target ? static_cast<const SdlTexture&>(*target).handle() : nullptr;
    SDL_SetRenderTarget(handle(), t);
    if (t) {
        SDL_SetRenderDrawBlendMode(handle(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(handle(), 0, 0, 0, 0);
        SDL_RenderClear(handle());
    }
}

void SdlRenderer::applyBlend(SDL_Texture* t, BlendMode blend) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    switch (blend) {
        case BlendMode::Alpha: mode = SDL_BLENDMODE_BLEND; break;
        case BlendMode::Additive: mode = SDL_BLENDMODE_ADD; break;
        case BlendMode::Opaque: mode = SDL_BLENDMODE_NONE; break;
        case BlendMode::Premultiplied:
            if (premultipliedSupported_) {
                static const SDL_BlendMode pre = SDL_ComposeCustomBlendMode(
                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
                if (SDL_SetTextureBlendMode(t, pre) == 0) return;
                // The software renderer has no custom blending; straight alpha
                // is the same for the opaque pictures that come premultiplied.
                premultipliedSupported_ = false;
            }
            mode = SDL_BLENDMODE_BLEND;
            break;
    }
    SDL_SetTextureBlendMode(t, mode);
}

SDL_Surface* SdlRenderer::directFrame() {
    if (!software_ || SDL_GetRenderTarget(handle()) || SDL_RenderIsClipEnabled(handle())) return nullptr;
    SDL_Surface* frame = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!frame || frame->format->BytesPerPixel != 4 || frame->format->Rmask != 0x00FF0000u ||
        frame->format->Gmask != 0x0000FF00u || frame->format->Bmask != 0x000000FFu)
        return nullptr;
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(handle(), &scaleX, &scaleY);
    SDL_Rect view;
    SDL_RenderGetViewport(handle(), &view);
    if (scaleX != 1.f || scaleY != 1.f || view.x != 0 || view.y != 0 || view.w != frame->w ||
        view.h != frame->h)
        return nullptr;
    return frame;
}

bool SdlRenderer::lockInPlace(SDL_Texture* t, SDL_Surface* frame, void*& texels, int& pitch) {
    // What SDL has queued goes first; then its pixels and ours are the same.
    SDL_RenderFlush(handle());
    if (SDL_LockTexture(t, nullptr, &texels, &pitch) != 0) return false;
    if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) {
        SDL_UnlockTexture(t);
        return false;
    }
    return true;
}

void SdlRenderer::unlockInPlace(SDL_Texture* t, SDL_Surface* frame) {
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
    SDL_UnlockTexture(t);
}

bool SdlRenderer::fillBlendedInPlace(const SDL_Rect& r, Color4B color) {
    SDL_Surface* frame = directFrame();
    if (!frame) return false;
    const int x0 = std::max(0, r.x), x1 = std::min(frame->w, r.x + r.w);
    const int y0 = std::max(0, r.y), y1 = std::min(frame->h, r.y + r.h);
    SDL_RenderFlush(handle());
    if (x1 <= x0 || y1 <= y0) return true;
    if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) return false;
    // SDL's blended fill, to the bit: each colour byte d becomes
    // d * (255 - a) / 255 + c * a / 255, both quotients truncated, and the
    // frame's alpha d * (255 - a) / 255 + a. Two bytes a word at a time; x / 255 for x up to 255 * 255 is
    // (x + 1 + (x >> 8)) >> 8.
    const Uint32 a = color.a, inv = 255 - a;
    const Uint32 addRb = ((color.r * a / 255) << 16) | (color.b * a / 255);
    const Uint32 addAg = (a << 16) | (color.g * a / 255);
    const auto div255 = [](Uint32 x) {
        return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    auto* out = static_cast<Uint8*>(frame->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(out + static_cast<size_t>(y) * static_cast<size_t>(frame->pitch));
        for (int x = x0; x < x1; ++x) {
            const Uint32 d = row[x];
            const Uint32 rb = div255((d & 0x00FF00FFu) * inv) + addRb;
            const Uint32 ag = div255(((d >> 8) & 0x00FF00FFu) * inv) + addAg;
            row[x] = rb | (ag << 8);
        }
    }
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
    return true;
}

bool SdlRenderer::copyOpaqueInPlace(SDL_Texture* t, const SDL_Rect& src, int x, int y) {
    SDL_Surface* frame = directFrame();
    if (!frame || !readableInPlace(t, src)) return false;
    // SDL's own copy writes past the caches (non-temporal stores), so that
    // every picture blended over a full-screen background reads it back
    // from memory; a plain copy leaves the frame in the cache.
    const int x0 = std::max(0, x), x1 = std::min(frame->w, x + src.w);
    const int y0 = std::max(0, y), y1 = std::min(frame->h, y + src.h);
    if (x1 <= x0 || y1 <= y0) return true;
    void* texels = nullptr;
    int texPitch = 0;
    if (!lockInPlace(t, frame, texels, texPitch)) return false;
    for (int row = y0; row < y1; ++row) {
        const auto* from = static_cast<const Uint8*>(texels) + static_cast<size_t>(src.y + row - y) * texPitch +
                           static_cast<size_t>(src.x + x0 - x) * 4;
        auto* to = static_cast<Uint8*>(frame->pixels) + static_cast<size_t>(row) * frame->pitch +
                   static_cast<size_t>(x0) * 4;
        std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
    }
    unlockInPlace(t, frame);
    return true;
}

bool SdlRenderer::copyBlendedInPlace(SDL_Texture* t, const SDL_Rect& src, int x, int y, Color4B mod) {
    SDL_Surface* frame = directFrame();
    if (!frame || !readableInPlace(t, src)) return false;
    const int x0 = std::max(0, x), x1 = std::min(frame->w, x + src.w);
    const int y0 = std::max(0, y), y1 = std::min(frame->h, y + src.h);
    if (x1 <= x0 || y1 <= y0) return true;
    void* texels = nullptr;
    int texPitch = 0;
    if (!lockInPlace(t, frame, texels, texPitch)) return false;
    const int n = x1 - x0;
    const auto rowsOf = [&](int row, const Uint32*& from, Uint32*& to) {
        from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(texels) +
                                               static_cast<size_t>(src.y + row - y) * texPitch) +
               (src.x + x0 - x);
        to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) + static_cast<size_t>(row) * frame->pitch) +
             x0;
    };
    if (mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255) {
        // SDL's per-pixel alpha blit, to the bit (measured against it): clear
        // texels leave the frame alone, opaque ones replace it, and otherwise
        // each colour byte becomes (s * a >> 8) + (d * (255 - a) >> 8), the
        // frame's alpha (255 * a >> 8) + (d * (255 - a) >> 8); two bytes a word
        // at a time (no product passes 16 bits).
        for (int row = y0; row < y1; ++row) {
            const Uint32* from = nullptr;
            Uint32* to = nullptr;
            rowsOf(row, from, to);
            int i = 0;
#if defined(__SSE2__)
            // Four texels at a time: SDL's own blit is vectorised too, a
            // scalar loop would cost more than it.
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
            const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u)), ff16 = _mm_set1_epi16(255);
            for (; i + 4 <= n; i += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
                const __m128i a = _mm_srli_epi32(s, 24);
                const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, full);
                const int clearBits = _mm_movemask_epi8(clear);
                if (clearBits == 0xFFFF) continue;
                auto* out = reinterpret_cast<__m128i*>(to + i);
                if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                    _mm_storeu_si128(out, s);
                    continue;
                }
                const __m128i d = _mm_loadu_si128(out);
                const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
                const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
                const __m128i s255 = _mm_or_si128(s, alphaByte);
                const auto blend = [&](__m128i sc, __m128i dc, __m128i al) {
                    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sc, al), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(dc, _mm_xor_si128(al, ff16)), 8));
                };
                const __m128i lo = blend(_mm_unpacklo_epi8(s255, zero), _mm_unpacklo_epi8(d, zero), aLo);
                const __m128i hi = blend(_mm_unpackhi_epi8(s255, zero), _mm_unpackhi_epi8(d, zero), aHi);
                __m128i r = _mm_packus_epi16(lo, hi);
                r = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), r),
                                 _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)));
                _mm_storeu_si128(out, r);
            }
#endif
            while (i < n) {
                // Runs of clear texels: two at a time.
                while (i + 1 < n && ((from[i] | from[i + 1]) >> 24) == 0) i += 2;
                if (i >= n) break;
                const Uint32 s = from[i];
                const Uint32 a = s >> 24;
                if (a == 255) {
                    to[i] = s;
                } else if (a != 0) {
                    const Uint32 d = to[i], inv = 255 - a;
                    const Uint32 rb = (((s & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) +
                                      (((d & 0x00FF00FFu) * inv >> 8) & 0x00FF00FFu);
                    const Uint32 ag = (((0x00FF0000u | ((s >> 8) & 0xFFu)) * a >> 8) & 0x00FF00FFu) +
                                      ((((d >> 8) & 0x00FF00FFu) * inv >> 8) & 0x00FF00FFu);
                    to[i] = rb | (ag << 8);
                }
                ++i;
            }
        }
    } else {
        // Modulated, SDL takes its generic blit.
        for (int row = y0; row < y1; ++row) {
            const Uint32* from = nullptr;
            Uint32* to = nullptr;
            rowsOf(row, from, to);
            for (int i = 0; i < n; ++i) to[i] = blendModulated(from[i], to[i], mod);
        }
    }
    unlockInPlace(t, frame);
    return true;
}

bool SdlRenderer::copyBlendedScaledInPlace(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, Color4B mod) {
    SDL_Surface* frame = directFrame();
    // Cut at the frame's edges SDL moves the picture's first texel by its
    // own rounding; only whole copies are drawn here.
    if (!frame || !readableInPlace(t, src) || dst.w <= 0 || dst.h <= 0 || dst.x < 0 || dst.y < 0 ||
        dst.x + dst.w > frame->w || dst.y + dst.h > frame->h)
        return false;
    void* texels = nullptr;
    int texPitch = 0;
    if (!lockInPlace(t, frame, texels, texPitch)) return false;
    // SDL's nearest sampling: 16.16 steps, starting half a step in; then
    // its generic blend (as for a modulated copy).
    const bool white = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
    const Uint64 incy = (static_cast<Uint64>(src.h) << 16) / static_cast<Uint64>(dst.h);
    const Uint64 incx = (static_cast<Uint64>(src.w) << 16) / static_cast<Uint64>(dst.w);
    Uint64 posy = incy / 2;
    for (int row = 0; row < dst.h; ++row, posy += incy) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(texels) +
                                                           static_cast<size_t>(src.y + (posy >> 16)) * texPitch) +
                           src.x;
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) +
                                             static_cast<size_t>(dst.y + row) * frame->pitch) +
                   dst.x;
        Uint64 posx = incx / 2;
        for (int i = 0; i < dst.w; ++i, posx += incx) {
            const Uint32 s = from[posx >> 16];
            if (s < 0x01000000u) continue;  // clear
            if (white && s >= 0xFF000000u) {  // opaque: the blend gives the texel itself
                to[i] = s;
                continue;
            }
            to[i] = blendModulated(s, to[i], mod);
        }
    }
    unlockInPlace(t, frame);
    return true;
}

bool SdlRenderer::drawTurnedInPlace(const SdlTexture& tex, const SDL_Rect& src, Vec2 o, Vec2 u, Vec2 v,
                                    uint8_t alpha) {
    SDL_Texture* t = tex.handle();
    SDL_Surface* frame = directFrame();
    int tw = 0, th = 0;
    if (!frame || !readableInPlace(t, src) || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
    const double det = static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    if (std::fabs(det) < 1e-6) return false;

    // What SDL has queued goes first; then its pixels and ours are the same.
    SDL_RenderFlush(handle());
    void* texels = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(t, nullptr, &texels, &texPitch) != 0) return false;
    // Large pictures are read from their tiled copy (SdlTexture::tiles).
    constexpr uint32_t kTile = SdlTexture::kTile;
    const uint32_t tilesX = (static_cast<uint32_t>(tw) + kTile - 1) / kTile;
    const bool tiled = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4 >= kTiledPictureBytes;
    constexpr uint32_t kBlock = SdlTexture::kClearBlock;
    const uint32_t blocksX = (static_cast<uint32_t>(tw) + kBlock - 1) / kBlock;
    const uint32_t blocksY = (static_cast<uint32_t>(th) + kBlock - 1) / kBlock;
    std::vector<uint32_t>& tiles = tex.tiles();
    if (tiled && tiles.empty()) {
        // A texture's pixels never change once it is made: copied once.
        const uint32_t tilesY = (static_cast<uint32_t>(th) + kTile - 1) / kTile;
        tiles.assign(static_cast<size_t>(tilesX) * tilesY * kTile * kTile, 0);
        for (int y = 0; y < th; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(texels) + y * texPitch);
            for (int x = 0; x < tw; x += static_cast<int>(kTile)) {
                const size_t at =
                    ((static_cast<size_t>(y) / kTile * tilesX + static_cast<size_t>(x) / kTile) * kTile +
                     y % kTile) *
                    kTile;
                std::memcpy(&tiles[at], row + x, sizeof(uint32_t) * std::min<size_t>(kTile, tw - x));
            }
        }
        std::vector<uint8_t>& clear = tex.clearBlocks();
        clear.assign(static_cast<size_t>(blocksX) * blocksY, 1);
        for (int y = 0; y < th; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(texels) + y * texPitch);
            for (int x = 0; x < tw; ++x)
                if (row[x] >> 24) clear[static_cast<size_t>(y / kBlock) * blocksX + x / kBlock] = 0;
        }
    }
    if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) {
        SDL_UnlockTexture(t);
        return false;
    }
    const auto* linear = static_cast<const Uint8*>(texels);
    const uint32_t* tileTexels = tiles.data();
    const uint8_t* clearBlocks = tex.clearBlocks().data();
    const auto spans = [&](auto texel) {
        // A frame pixel's centre P = O + a U + b V, with (a, b) in [0, 1)^2 on the
        // picture: a and b are linear along a row, so each row is one span.
        const double dax = v.y / det, dbx = -u.y / det;  // per pixel to the right
        const double day = -v.x / det, dby = u.x / det;  // per row down
        const double fw = src.w, fh = src.h;
        // Kept out of memory the loop writes to, which might alias them.
        const int64_t sx = src.x, sy = src.y, lastX = src.w - 1, lastY = src.h - 1;
        auto* out = static_cast<Uint8*>(frame->pixels);
        const Uint32 a8 = alpha;
        for (int y = 0; y < frame->h; ++y) {
            const double dy = y + 0.5 - o.y, dx = 0.5 - o.x;
            const double a0 = dx * dax + dy * day, b0 = dx * dbx + dy * dby;
            // The x range where 0 <= a0 + dax x < 1 and 0 <= b0 + dbx x < 1.
            double lo = 0, hi = frame->w;
            const auto within = [&](double start, double step) {
                if (step == 0) {
                    if (start < 0 || start >= 1) hi = lo;
                    return;
                }
                double x0 = (0 - start) / step, x1 = (1 - start) / step;
                if (x0 > x1) std::swap(x0, x1);
                lo = std::max(lo, x0);
                hi = std::min(hi, x1);
            };
            within(a0, dax);
            within(b0, dbx);
            if (hi <= lo) continue;
            const int x0 = std::max(0, static_cast<int>(std::ceil(lo - 1e-9)));
            const int x1 = std::min(frame->w, static_cast<int>(std::ceil(hi - 1e-9)));
            auto* row =
                reinterpret_cast<Uint32*>(out + static_cast<size_t>(y) * static_cast<size_t>(frame->pitch));
            // Texel coordinates in 16.16 fixed point, stepped along the row.
            int64_t ta = std::llround((a0 + dax * x0) * fw * 65536.0);
            int64_t tb = std::llround((b0 + dbx * x0) * fh * 65536.0);
            const int64_t sta = std::llround(dax * fw * 65536.0), stb = std::llround(dbx * fh * 65536.0);
            for (int x = x0; x < x1; ++x, ta += sta, tb += stb) {
                const auto tx = static_cast<uint32_t>(sx + std::clamp<int64_t>(ta >> 16, 0, lastX));
                const auto ty = static_cast<uint32_t>(sy + std::clamp<int64_t>(tb >> 16, 0, lastY));
                const Uint32 c = texel(tx, ty);
                Uint32 sa = c >> 24;
                if (a8 != 255) sa = (sa * a8 + 127) / 255;
                if (sa == 0) continue;
                if (sa == 255) {
                    row[x] = c | 0xFF000000u;
                    continue;
                }
                // Straight alpha, red and blue together, then green and the
                // frame's own alpha; x / 255 as (x + 128 + (x + 128) / 256) / 256.
                const Uint32 d = row[x], inv = 255 - sa;
                Uint32 rb = (c & 0xFF00FFu) * sa + (d & 0xFF00FFu) * inv + 0x800080u;
                rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
                Uint32 g = ((c >> 8) & 0xFFu) * sa + ((d >> 8) & 0xFFu) * inv + 0x80u;
                g = ((g + (g >> 8)) >> 8) & 0xFFu;
                Uint32 da = (d >> 24) * inv + 0x80u;
                da = sa + (((da + (da >> 8)) >> 8) & 0xFFu);
                row[x] = (da << 24) | rb | (g << 8);
            }
        }
    };
    if (tiled) {
        spans([&](uint32_t x, uint32_t y) {
            if (clearBlocks[y / kBlock * blocksX + x / kBlock]) return 0u;
            return tileTexels[((y / kTile * tilesX + x / kTile) * kTile + y % kTile) * kTile + x % kTile];
        });
    } else {
        spans([&](uint32_t x, uint32_t y) {
            return reinterpret_cast<const Uint32*>(linear +
                                                   static_cast<size_t>(y) * static_cast<size_t>(texPitch))[x];
        });
    }
    SDL_UnlockTexture(t);
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
    return true;
}

void SdlRenderer::drawTexture(const Texture& tex, const Rect& src, Size local, const AffineTransform& m,
                              Color4B modulate, BlendMode blend) {
    SDL_Texture* t = static_cast<const SdlTexture&>(tex).handle();
    if (!t || local.width <= 0.f || local.height <= 0.f || src.size.width <= 0.f || src.size.height <= 0.f)
        return;
    if (modulate.a == 0 && blend != BlendMode::Opaque) return;

    const Color4B mod = blend == BlendMode::Premultiplied ? premultiplyFloor(modulate) : modulate;
    // Both, before every draw: a textured geometry call of the software
    // renderer leaves its vertex colour in the texture's modulation.
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    applyBlend(t, blend);

    // The picture in frame pixels: its top-left corner O, its x axis U (full
    // width) and its y axis V (full height, downwards in the picture).
    const Vec2 o = m.apply({0.f, local.height});
    const Vec2 u{m.a * local.width, m.b * local.width};
    const Vec2 v{-m.c * local.height, -m.d * local.height};
    const float lu = std::sqrt(u.x * u.x + u.y * u.y);
    const float lv = std::sqrt(v.x * v.x + v.y * v.y);
    if (lu < 1e-6f || lv < 1e-6f) return;

    const SDL_Rect srcRect{static_cast<int>(roundPx(src.origin.x)), static_cast<int>(roundPx(src.origin.y)),
                           static_cast<int>(roundPx(src.size.width)), static_cast<int>(roundPx(src.size.height))};

    if (std::fabs(u.x * v.x + u.y * v.y) <= kOrthoTolerance * lu * lv) {
        double angle = std::atan2(u.y, u.x) * 180.0 / kPi;
        int flip = (u.x * v.y - u.y * v.x) < 0.f ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        // A mirror plus a half turn is the other mirror: keep the angle small.
        if (angle > 90.0 + kAngleSnap || angle < -90.0 - kAngleSnap) {
            angle += angle > 0 ? -180.0 : 180.0;
            flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
        }
        const double quarter = std::round(angle / 90.0) * 90.0;
        if (std::fabs(angle - quarter) < kAngleSnap) angle = quarter;

        const Vec2 c{o.x + (u.x + v.x) * 0.5f, o.y + (u.y + v.y) * 0.5f};
        SDL_FRect dst;
        if (angle == 0.0) {
            // Axis-aligned: snap the edges to the pixel grid.
            const float x0 = roundPx(c.x - lu * 0.5f), x1 = roundPx(c.x + lu * 0.5f);
            const float y0 = roundPx(c.y - lv * 0.5f), y1 = roundPx(c.y + lv * 0.5f);
            dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
            if (dst.w <= 0.f || dst.h <= 0.f) return;
            ++counters_.copies;
            if (flip == SDL_FLIP_NONE) {
                if (blend == BlendMode::Opaque && mod.r == 255 && mod.g == 255 && mod.b == 255 &&
                    dst.w == static_cast<float>(srcRect.w) && dst.h == static_cast<float>(srcRect.h) &&
                    copyOpaqueInPlace(t, srcRect, static_cast<int>(dst.x), static_cast<int>(dst.y))) {
                    ++counters_.copiedInPlace;
                    return;
                }
                // SDL's software blit of alpha-blended pictures is most of the
                // learning scenes' frames (their large panels and buttons).
                if ((blend == BlendMode::Alpha || (blend == BlendMode::Premultiplied && !premultipliedSupported_)) &&
                    dst.w == static_cast<float>(srcRect.w) &&
                    dst.h == static_cast<float>(srcRect.h) &&
                    copyBlendedInPlace(t, srcRect, static_cast<int>(dst.x), static_cast<int>(dst.y), mod)) {
                    ++counters_.blendedInPlace;
                    return;
                }
                if ((blend == BlendMode::Alpha || (blend == BlendMode::Premultiplied && !premultipliedSupported_)) &&
                    copyBlendedScaledInPlace(t, srcRect,
                                             SDL_Rect{static_cast<int>(dst.x), static_cast<int>(dst.y),
                                                      static_cast<int>(dst.w), static_cast<int>(dst.h)},
                                             mod)) {
                    ++counters_.blendedInPlace;
                    return;
                }
                SDL_RenderCopyF(handle(), t, &srcRect, &dst);
                return;
            }
        } else {
            // Quarter turns swap the picture's axes on screen.
            const bool swapped = std::fabs(std::fabs(angle) - 90.0) < kAngleSnap;
            // SDL's software path turns the whole picture into a new surface
            // of its bounding box every frame, off screen and see-through
            // parts too; this draws only what lands on the frame.
            if (software_ && !swapped && mod.r == 255 && mod.g == 255 && mod.b == 255 &&
                (blend == BlendMode::Alpha || blend == BlendMode::Premultiplied) &&
                drawTurnedInPlace(static_cast<const SdlTexture&>(tex), srcRect, o, u, v, mod.a)) {
                ++counters_.rotatedCopies;
                ++counters_.turnedInPlace;
                return;
            }
            const float w = roundPx(lu), h = roundPx(lv);
            float x0 = 0, y0 = 0;
            if (swapped) {
                x0 = roundPx(c.x - h * 0.5f) + (h - w) * 0.5f;
                y0 = roundPx(c.y - w * 0.5f) + (w - h) * 0.5f;
            } else {
                x0 = c.x - w * 0.5f;
                y0 = c.y - h * 0.5f;
            }
            dst = SDL_FRect{x0, y0, w, h};
            if (dst.w <= 0.f || dst.h <= 0.f) return;
            ++counters_.rotatedCopies;
        }
        const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f};
        SDL_RenderCopyExF(handle(), t, &srcRect, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    // Sheared: two textured triangles.
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const float s0 = src.origin.x / tw, s1 = (src.origin.x + src.size.width) / tw;
    const float t0 = src.origin.y / th, t1 = (src.origin.y + src.size.height) / th;
    const SDL_Color col = sdlColor(mod);
    const SDL_Vertex verts[4] = {
        {{o.x, o.y}, col, {s0, t0}},
        {{o.x + u.x, o.y + u.y}, col, {s1, t0}},
        {{o.x + u.x + v.x, o.y + u.y + v.y}, col, {s1, t1}},
        {{o.x + v.x, o.y + v.y}, col, {s0, t1}},
    };
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    ++counters_.geometry;
    SDL_RenderGeometry(handle(), t, verts, 4, indices, 6);
}

void SdlRenderer::fillRect(const Rect& local, const AffineTransform& m, Color4B color) {
    if (color.a == 0 || local.size.width <= 0.f || local.size.height <= 0.f) return;
    ++counters_.fills;
    SDL_SetRenderDrawBlendMode(handle(), color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (m.b == 0.f && m.c == 0.f) {
        const Vec2 p0 = m.apply(local.origin);
        const Vec2 p1 = m.apply({local.maxX(), local.maxY()});
        const float x0 = roundPx(std::fmin(p0.x, p1.x)), x1 = roundPx(std::fmax(p0.x, p1.x));
        const float y0 = roundPx(std::fmin(p0.y, p1.y)), y1 = roundPx(std::fmax(p0.y, p1.y));
        if (x1 <= x0 || y1 <= y0) return;
        // SDL's software fill blends a pixel at a time, a good part of a
        // frame for a full-screen dimmer or a fade's black.
        if (color.a != 255 &&
            fillBlendedInPlace(SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                        static_cast<int>(y1 - y0)},
                               color)) {
            ++counters_.filledInPlace;
            return;
        }
        SDL_SetRenderDrawColor(handle(), color.r, color.g, color.b, color.a);
        const SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRectF(handle(), &r);
        return;
    }
    const SDL_Color col = sdlColor(color);
    const Vec2 p[4] = {m.apply(local.origin), m.apply({local.maxX(), local.minY()}),
                       m.apply({local.maxX(), local.maxY()}), m.apply({local.minX(), local.maxY()})};
    const SDL_Vertex verts[4] = {
        {{p[0].x, p[0].y}, col, {0, 0}},
        {{p[1].x, p[1].y}, col, {0, 0}},
        {{p[2].x, p[2].y}, col, {0, 0}},
        {{p[3].x, p[3].y}, col, {0, 0}},
    };
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(handle(), nullptr, verts, 4, indices, 6);
}

bool SdlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    SDL_Texture* previous = SDL_GetRenderTarget(handle());
    SDL_SetRenderTarget(handle(), nullptr);
    // Read the whole output, unscaled.
    if (logicalW_ > 0) SDL_RenderSetLogicalSize(handle(), 0, 0);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(handle(), &w, &h);
    bool ok = w > 0 && h > 0;
    if (ok) {
        rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        ok = SDL_RenderReadPixels(handle(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
        if (!ok) logWarning("renderer: cannot read the frame: %s", SDL_GetError());
    }
    if (logicalW_ > 0) SDL_RenderSetLogicalSize(handle(), logicalW_, logicalH_);
    SDL_SetRenderTarget(handle(), previous);
    width = ok ? w : 0;
    height = ok ? h : 0;
    return ok;
}

void SdlRenderer::endFrame() {
    SDL_SetRenderTarget(handle(), nullptr);
    if (keepNext_) {
        keepNext_ = false;
        if (!readFrame(kept_, keptW_, keptH_)) kept_.clear();
    }
    SDL_RenderPresent(handle());
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!kept_.empty()) {
        rgba.swap(kept_);
        kept_.clear();
        width = keptW_;
        height = keptH_;
        return true;
    }
    // A software renderer keeps its frame after presenting.
    if (!software_) return false;
    return readFrame(rgba, width, height);
}

bool saveOpaquePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> pixels = rgba;
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
