// Text labels on SDL2_ttf with HarfBuzz shaping. Arabic runs are shaped right
// to left with the Arabic script (without both, words come out reversed and
// unjoined); SDL_ttf has no bidirectional layout, so a line mixing Arabic and
// Latin is cut into runs of one direction and the runs are placed here. An
// outline is SDL_ttf's stroke with the fill drawn over it.
// Limitations: a simple split into runs, not the full bidirectional
// algorithm; greedy word wrap, a word wider than the box stands alone.
// Dependencies: SDL2, SDL2_ttf built with HarfBuzz, and the SDL renderer.
#pragma once

#include <SDL_ttf.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/renderer.h"

namespace engine {

class SdlRenderer;

class SdlTextRasterizer final : public TextRasterizer {
public:
    explicit SdlTextRasterizer(SdlRenderer& renderer);
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    const char* name() const override { return "sdl_ttf"; }
    TexturePtr render(const std::string& utf8, const TextStyle& style) override;

    // The picture render() would make, as an ARGB8888 surface the caller
    // frees. Null when the font is unusable or the picture would be empty.
    SDL_Surface* renderSurface(const std::string& utf8, const TextStyle& style, int* width = nullptr,
                               int* height = nullptr);

    // False when SDL_ttf cannot shape right to left (no HarfBuzz).
    bool rightToLeftShaping() const { return rtlOk_; }

    // A run of one direction within a line (byte range of the line).
    struct Run {
        size_t begin = 0, end = 0;
        bool rtl = false;
    };
    // The line's runs in visual order, left to right.
    static std::vector<Run> splitRuns(const std::string& line);

private:
    TTF_Font* font(const std::string& path, int size, int outline);
    struct Line {
        std::string text;
        std::vector<Run> runs;
        int width = 0;
    };
    int measure(TTF_Font* f, const std::string& text, bool rtl);
    int measureLine(TTF_Font* f, const std::string& text, const std::vector<Run>& runs);
    std::vector<Line> layout(TTF_Font* f, const std::string& utf8, int wrapWidth);
    SDL_Surface* renderRun(TTF_Font* f, const std::string& text, bool rtl, Color4B color);
    void warnTooLarge();

    SdlRenderer& renderer_;
    bool rtlOk_ = true;
    bool rtlChecked_ = false;
    bool warnedTooLarge_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    // Each font file read once, whole: its sizes and outlines share it, and
    // FreeType reads memory instead of seeking in the file for every table
    // and glyph. Freed after the fonts that use it.
    std::unordered_map<std::string, std::unique_ptr<std::string>> fontFiles_;

    // Recent pictures, so a label made again with the same text and style
    // (a scene built anew) does not rasterise again.
    static constexpr size_t kCacheSize = 128;
    std::list<std::pair<std::string, TexturePtr>> recent_;
    std::unordered_map<std::string, std::list<std::pair<std::string, TexturePtr>>::iterator> recentIndex_;
};

}  // namespace engine
