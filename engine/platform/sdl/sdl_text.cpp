// SDL2_ttf text backend: fonts opened once per size and outline, lines
// wrapped and cut into runs of one direction, runs rendered and blended onto
// one picture, the last 128 pictures kept.
// Limitations: without HarfBuzz in SDL_ttf, Arabic is drawn reversed and
// unjoined (logged once); a font that cannot be opened gives no picture.
// Dependencies: SDL2, SDL2_ttf (HarfBuzz) and the SDL renderer.
#include "sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/color_bytes.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/utf8.h"
#include "sdl/sdl_renderer.h"

namespace engine {

namespace {

// N marks characters with no direction of their own, such as spaces and punctuation. splitRuns
// turns every N into L or R before it cuts runs.
enum class Dir { L, R, N };

// Both digit ranges lie inside the 0x0600 to 0x06FF block, so direction() has to exclude them
// before it answers R; they end up as L.
bool isArabicDigit(char32_t cp) { return (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9); }

Dir direction(char32_t cp) {
    const bool arabic = (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) ||
                        (cp >= 0x08A0 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
                        (cp >= 0xFE70 && cp <= 0xFEFF);
    // Numbers read left to right even inside Arabic.
    if (arabic && !isArabicDigit(cp)) return Dir::R;
    if (cp < 0x80) {
        const bool alnum = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return alnum ? Dir::L : Dir::N;
    }
    // The no-break space, the Latin-1 signs and general punctuation behave like ASCII punctuation
    // and take their direction from their neighbours.
    if (cp == 0x00A0 || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x00A1 && cp <= 0x00BF)) return Dir::N;
    return Dir::L;
}

// The pitch counts bytes and may include row padding, so the row step comes from it and not from
// the width. Needs a 32-bit surface and a position inside it; neither is checked.
Uint32 pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) +
                                                 static_cast<size_t>(x)];
}

// Straight-alpha "over" of `src` onto `dst` at (x, y); both ARGB8888. SDL's
// own blend darkens anti-aliased edges on a transparent canvas.
void blendOver(SDL_Surface* dst, const SDL_Surface* src, int x, int y) {
    auto* out = static_cast<Uint32*>(dst->pixels);
    const size_t stride = static_cast<size_t>(dst->pitch / 4);
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        // Positions outside the canvas are skipped, so callers may pass a negative x or y, as
        // happens when centred text is larger than its box.
        if (dy < 0 || dy >= dst->h) continue;
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 s = pixel(src, sx, sy);
            const Uint32 sa = s >> 24;
            if (sa == 0) continue;
            Uint32& d = out[static_cast<size_t>(dy) * stride + static_cast<size_t>(dx)];
            const Uint32 da = d >> 24;
            // Under an opaque source pixel, or over an empty canvas pixel, the source is the whole
            // result; the colour stored under zero alpha must not be mixed in.
            if (sa == 255 || da == 0) {
                d = s;
                continue;
            }
            // keep is the share of the old alpha that still shows through. With sa = 128 and keep
            // = 127, oa is 255, and a channel of 255 over 0 becomes 255 * 128 / 255 = 128. sa is
            // at least 1 here, so the division by oa cannot hit zero.
            const Uint32 keep = mulByteFloor(static_cast<uint8_t>(da), static_cast<uint8_t>(255 - sa));
            const Uint32 oa = sa + keep;
            auto ch = [&](int shift) {
                const Uint32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return ((sc * sa + dc * keep) / oa) << shift;
            };
            d = (oa << 24) | ch(16) | ch(8) | ch(0);
        }
    }
}

// Every style value that changes the picture has to be in the key, or render() hands back a
// picture made for another style. The text goes last, after a separator, as in
// "24|255,255,255,255|0,0,0,255|2|0|1|200x0" followed by the label.
std::string cacheKey(const std::string& utf8, const TextStyle& s) {
    std::string k = s.fontPath;
    k += '\x1f';
    char buf[160];
    std::snprintf(buf, sizeof buf, "%g|%u,%u,%u,%u|%u,%u,%u,%u|%d|%d|%d|%gx%g", static_cast<double>(s.fontSize),
                  s.color.r, s.color.g, s.color.b, s.color.a, s.outlineColor.r, s.outlineColor.g,
                  s.outlineColor.b, s.outlineColor.a, s.outlineWidth, static_cast<int>(s.hAlign),
                  static_cast<int>(s.vAlign), static_cast<double>(s.dimensions.width),
                  static_cast<double>(s.dimensions.height));
    k += buf;
    k += '\x1f';
    k += utf8;
    return k;
}

}  // namespace

// The renderer is held by reference and must outlive this object while it renders. A failed start
// is only logged; fonts then fail to open and render() returns null.
SdlTextRasterizer::SdlTextRasterizer(SdlRenderer& renderer) : renderer_(renderer) {
    if (TTF_Init() != 0) logWarning("text: SDL_ttf does not start: %s", TTF_GetError());
    int major = 0, minor = 0, patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    if (major == 0 && minor == 0 && patch == 0) {
        rtlOk_ = false;
        logWarning("text: SDL_ttf was built without HarfBuzz: Arabic will be drawn reversed and unjoined");
    }
}

// The order matters: open fonts still read from the buffers in fontFiles_, and closing them needs
// SDL_ttf running. So fonts close first, then the buffers go, then the library quits. Fonts that
// failed to open are stored as null and skipped.
SdlTextRasterizer::~SdlTextRasterizer() {
    recentIndex_.clear();
    recent_.clear();
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    fontFiles_.clear();
    TTF_Quit();
}

// Returns a font owned by fonts_, which callers must not close, or null. The outline is part of
// the key because it is a setting of the font object: filled and outlined text of one size use two
// objects.
TTF_Font* SdlTextRasterizer::font(const std::string& path, int size, int outline) {
    const auto key = std::make_tuple(path, size, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // The file is read once per path and shared by all its sizes and outlines. A failed read is
    // stored as null, so it is not tried again.
    auto bytes = fontFiles_.find(path);
    if (bytes == fontFiles_.end()) {
        auto read = path.empty() ? std::nullopt : FileUtils::readFile(path);
        bytes = fontFiles_.emplace(path, read ? std::make_unique<std::string>(std::move(*read)) : nullptr).first;
    }
    const std::string* file = bytes->second.get();
    // SDL_RWFromConstMem does not copy, so the string in fontFiles_ has to stay unchanged for as
    // long as the font is open.
    SDL_RWops* rw = file ? SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())) : nullptr;
    // Sets the reason that the warning below prints; TTF_GetError reads the same error text as
    // SDL_GetError.
    if (!file) SDL_SetError("cannot read the file");
    // The 1 hands the stream to SDL_ttf, which closes it on failure too.
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!f) {
        logWarning("text: cannot open font %s: %s", path.empty() ? "(none)" : path.c_str(), TTF_GetError());
    } else {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        // Shaping support is probed on the first font that opens. The probe leaves that font set
        // to right-to-left, which does no harm because measure and renderRun set the direction
        // before each use while rtlOk_ holds.
        if (!rtlChecked_) {
            rtlChecked_ = true;
            const bool ok = TTF_SetFontDirection(f, TTF_DIRECTION_RTL) == 0 && TTF_SetFontScriptName(f, "Arab") == 0;
            if (!ok) {
                rtlOk_ = false;
                logWarning("text: right-to-left Arabic shaping is unavailable (%s): Arabic will be drawn "
                           "reversed and unjoined",
                           TTF_GetError());
            }
        }
    }
    fonts_.emplace(key, f);  // a failure is remembered too: one warning per font
    return f;
}

// Returns byte ranges in the order they are drawn, left to right. With X and Y as two-byte Arabic
// letters, "ab XY" gives [0,3) left-to-right and [3,7) right-to-left. "XY ab" starts with Arabic,
// so its runs [0,5) and [5,7) are swapped and "ab" is drawn first.
std::vector<SdlTextRasterizer::Run> SdlTextRasterizer::splitRuns(const std::string& line) {
    struct Cp {
        size_t begin, end;
        Dir dir;
    };
    std::vector<Cp> cps;
    for (size_t i = 0; i < line.size();) {
        const size_t b = i;
        const char32_t cp = nextCodePoint(line, i);
        cps.push_back({b, i, direction(cp)});
    }
    // The first character with a direction decides for the whole line; a line of neutrals only
    // stays left-to-right. layout() passes wrapped lines one by one, so each is judged by itself.
    Dir para = Dir::L;
    for (const auto& c : cps) {
        if (c.dir != Dir::N) {
            para = c.dir;
            break;
        }
    }
    // Neutrals between two strong characters of one direction take it; the
    // others take the paragraph's.
    for (size_t k = 0; k < cps.size();) {
        if (cps[k].dir != Dir::N) {
            ++k;
            continue;
        }
        size_t e = k;
        while (e < cps.size() && cps[e].dir == Dir::N) ++e;
        // Everything before k is already resolved, so the left neighbour is never N. At either end
        // of the line the paragraph stands in for the missing neighbour.
        const Dir before = k == 0 ? para : cps[k - 1].dir;
        const Dir after = e == cps.size() ? para : cps[e].dir;
        const Dir d = before == after ? before : para;
        for (size_t j = k; j < e; ++j) cps[j].dir = d;
        k = e;
    }
    std::vector<Run> runs;
    for (const auto& c : cps) {
        const bool rtl = c.dir == Dir::R;
        if (!runs.empty() && runs.back().rtl == rtl) {
            runs.back().end = c.end;
        } else {
            runs.push_back({c.begin, c.end, rtl});
        }
    }
    // Only the order of the runs is turned round; the bytes within a run stay in reading order,
    // and shaping lays out a right-to-left run.
    if (para == Dir::R) std::reverse(runs.begin(), runs.end());
    return runs;
}

// The direction is state kept in the font, left over from the previous run, so it is set on each
// call. Empty text and a failed measurement both count as width 0.
int SdlTextRasterizer::measure(TTF_Font* f, const std::string& text, bool rtl) {
    if (text.empty()) return 0;
    if (rtlOk_) {
        TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, rtl ? "Arab" : "Latn");
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Runs are measured separately because they are drawn separately; the sum matches how far
// renderSurface moves x along the line.
int SdlTextRasterizer::measureLine(TTF_Font* f, const std::string& text, const std::vector<Run>& runs) {
    int w = 0;
    for (const auto& r : runs) w += measure(f, text.substr(r.begin, r.end - r.begin), r.rtl);
    return w;
}

// Yields at least one line, even for empty text, and "a\n" yields two, the second empty. With
// wrapWidth at 0 or below, only newlines break lines. A carriage return before a newline is
// dropped.
std::vector<SdlTextRasterizer::Line> SdlTextRasterizer::layout(TTF_Font* f, const std::string& utf8,
                                                              int wrapWidth) {
    std::vector<Line> lines;
    auto addLine = [&](std::string text) {
        Line l;
        l.text = std::move(text);
        l.runs = splitRuns(l.text);
        l.width = measureLine(f, l.text, l.runs);
        lines.push_back(std::move(l));
    };
    size_t start = 0;
    while (true) {
        const size_t nl = utf8.find('\n', start);
        std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrapWidth <= 0) {
            addLine(std::move(para));
        } else {
            // Greedy word wrap; a word wider than the box stands alone.
            std::string current;
            size_t pos = 0;
            bool any = false;
            // The test is <= so that an empty paragraph still makes one pass and becomes a blank
            // line.
            while (pos <= para.size()) {
                size_t sp = para.find(' ', pos);
                if (sp == std::string::npos) sp = para.size();
                const std::string word = para.substr(pos, sp - pos);
                // An empty word stands for an extra space: "a  b" keeps both spaces, while spaces
                // at the start of a paragraph vanish because current is still empty.
                const std::string candidate = current.empty() ? word : current + " " + word;
                // With a width of 100, a 60 pixel line that would grow to 115 is closed and the
                // new word starts the next one; the space between them is dropped. The check for
                // an empty current stops a too-wide first word from leaving a blank line above it.
                if (!current.empty() && measureLine(f, candidate, splitRuns(candidate)) > wrapWidth) {
                    addLine(current);
                    current = word;
                } else {
                    current = candidate;
                }
                any = true;
                pos = sp + 1;
            }
            if (any) addLine(current);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The caller frees the surface. Null means the run could not be rendered, and renderSurface then
// leaves it out but still advances past it.
SDL_Surface* SdlTextRasterizer::renderRun(TTF_Font* f, const std::string& text, bool rtl, Color4B color) {
    if (rtlOk_) {
        TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, rtl ? "Arab" : "Latn");
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (!s) return nullptr;
    // pixel() and blendOver() read the surface as raw ARGB8888, so any other format has to be
    // converted first.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
    }
    return s;
}

// The caller frees the returned surface. When a font is missing the result is null with a size of
// 0 x 0; when there is nothing to draw it is null with the size the label takes up.
SDL_Surface* SdlTextRasterizer::renderSurface(const std::string& utf8, const TextStyle& style, int* outW,
                                              int* outH) {
    const int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    const int ow = std::max(0, style.outlineWidth);
    TTF_Font* fill = font(style.fontPath, size, 0);
    TTF_Font* stroke = ow > 0 ? font(style.fontPath, size, ow) : nullptr;
    if (outW) *outW = 0;
    if (outH) *outH = 0;
    if (!fill || (ow > 0 && !stroke)) return nullptr;

    const int boxW = std::min(kMaxTextPixels, static_cast<int>(std::ceil(style.dimensions.width)));
    const int boxH = std::min(kMaxTextPixels, static_cast<int>(std::ceil(style.dimensions.height)));
    // Shaping and the direction runs see the text as the engine's reader
    // does: every bad byte sequence already a U+FFFD. Past the limit nothing is laid out.
    std::string text = toValidUtf8(utf8);
    if (text.size() > kMaxTextBytes) {
        // Steps back over UTF-8 continuation bytes so that no character is split: if the limit
        // falls on the second byte of a three-byte character, the cut moves to its first byte and
        // the whole character goes.
        size_t cut = kMaxTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        warnTooLarge();
    }
    // The outline takes ow pixels on both sides, so a 200 pixel box with an outline of 2 wraps at
    // 196.
    const std::vector<Line> lines = layout(fill, text, boxW > 0 ? boxW - 2 * ow : 0);
    const int lineSkip = TTF_FontLineSkip(fill);
    const int fontH = TTF_FontHeight(fill);
    int textW = 0;
    for (const auto& l : lines) textW = std::max(textW, l.width);
    const bool empty = textW == 0;
    // Three lines with a font height of 30, a line skip of 32 and an outline of 2 need 30 + 2 * 32
    // + 4 = 98 pixels. Blank text of several lines keeps its height, though nothing is drawn.
    const int textH = empty && lines.size() <= 1 ? 0
                                                  : fontH + static_cast<int>(lines.size() - 1) * lineSkip + 2 * ow;
    if (!empty) textW += 2 * ow;
    if (textW > kMaxTextPixels || textH > kMaxTextPixels) warnTooLarge();
    const int w = boxW > 0 ? boxW : std::min(textW, kMaxTextPixels);
    const int h = boxH > 0 ? boxH : std::min(textH, kMaxTextPixels);
    if (outW) *outW = w;
    if (outH) *outH = h;
    if (w <= 0 || h <= 0 || empty) return nullptr;

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) return nullptr;
    SDL_FillRect(canvas, nullptr, 0);
    // Text taller than its box gives a negative start: 98 pixels centred in 50 begin at -24, and
    // blendOver clips the top.
    int y = style.vAlign == TextVAlign::Top      ? 0
            : style.vAlign == TextVAlign::Center ? (h - textH) / 2
                                                 : h - textH;
    for (const auto& l : lines) {
        const int inner = w - 2 * ow;
        int x = style.hAlign == TextHAlign::Left     ? 0
                : style.hAlign == TextHAlign::Center ? (inner - l.width) / 2
                                                     : inner - l.width;
        if (y >= h) break;  // the lines below the picture's edge are not drawn
        for (const auto& r : l.runs) {
            if (x >= w) break;
            std::string part = l.text.substr(r.begin, r.end - r.begin);
            int advance = measure(fill, part, r.rtl);
            if (advance > kMaxTextPixels) {
                // Only as much of a run as the widest picture can show is drawn.
                size_t points = 0;
                // Estimates from the average width how many code points fit: 1000 points measuring
                // 8192 pixels against a limit of 4096 would leave 500. At least one is kept, and
                // the shortened run is measured again.
                for (size_t i = 0; i < part.size(); ++points) nextCodePoint(part, i);
                capCodePoints(part, std::max<size_t>(1, points * static_cast<size_t>(kMaxTextPixels) /
                                                            static_cast<size_t>(advance)));
                advance = measure(fill, part, r.rtl);
            }
            // The outline goes down first so that the fill covers its inside. Outlined glyphs
            // reach ow further on each side, so the fill is shifted by ow both ways to sit in
            // their middle.
            if (stroke) {
                if (SDL_Surface* s = renderRun(stroke, part, r.rtl, style.outlineColor)) {
                    blendOver(canvas, s, x, y);
                    SDL_FreeSurface(s);
                }
            }
            if (SDL_Surface* s = renderRun(fill, part, r.rtl, style.color)) {
                blendOver(canvas, s, x + ow, y + ow);
                SDL_FreeSurface(s);
            }
            x += advance;
        }
        y += lineSkip;
    }
    return canvas;
}

void SdlTextRasterizer::warnTooLarge() {
    if (warnedTooLarge_) return;
    warnedTooLarge_ = true;
    logWarning("text: a label larger than %d pixels a side (or %zu bytes) is drawn only that far", kMaxTextPixels,
               kMaxTextBytes);
}

// Equal text and style share one texture. The list runs from newest to oldest use, and the index
// maps a key to its list node; splice moves a node without invalidating the stored iterator.
// Failures return null and are not cached.
TexturePtr SdlTextRasterizer::render(const std::string& utf8, const TextStyle& style) {
    const std::string key = cacheKey(utf8, style);
    if (auto it = recentIndex_.find(key); it != recentIndex_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second);
        return it->second->second;
    }
    int w = 0, h = 0;
    SDL_Surface* s = renderSurface(utf8, style, &w, &h);
    TexturePtr tex;
    if (s) {
        tex = renderer_.createTexture(s, std::string{});
        SDL_FreeSurface(s);
        if (!tex) return nullptr;
    } else {
        // No ink (empty text): a picture of the right size that draws nothing.
        const int size = std::max(1, static_cast<int>(std::lround(style.fontSize)));
        // renderSurface also returns null when the font is missing. Asking for the font again is
        // just a lookup by now and tells that case from a label without ink.
        if (!font(style.fontPath, size, 0)) return nullptr;
        tex = std::make_shared<SdlTexture>(nullptr, nullptr, w, h, std::string{});
    }
    recent_.emplace_front(key, tex);
    recentIndex_[key] = recent_.begin();
    if (recent_.size() > kCacheSize) {
        // The index entry goes first, because its key is read from the node about to be removed.
        // Eviction drops only the cache's share of the texture; labels still holding it keep it
        // alive.
        recentIndex_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return tex;
}

}  // namespace engine
