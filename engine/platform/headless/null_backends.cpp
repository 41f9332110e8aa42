// The headless renderer and text rasteriser: picture sizes from PNG
// headers, label sizes estimated.
// Limitations: headless text: sizes estimated (about 0.55 em a character,
// 1.25 em a line, marks over or under a letter taking no width), whatever
// the font; a font file is only checked to open.
// Dependencies: the engine core only.
#include "null_backends.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/file_utils.h"
#include "engine/picture_header.h"
#include "engine/utf8.h"

namespace engine {

namespace {

// Marks drawn over or under the letter before them take no width of their own.
bool isCombining(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670;
}

// Characters of the longest line and the number of lines.
void measure(const std::string& utf8, size_t& longest, size_t& lines) {
    longest = 0;
    lines = 1;
    size_t current = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp == '\n') {
            longest = std::max(longest, current);
            current = 0;
            ++lines;
        } else if (!isCombining(cp)) {
            ++current;
        }
    }
    longest = std::max(longest, current);
}

}  // namespace

TexturePtr NullRenderer::loadTexture(const std::string& fullPath) {
    const auto size = readPngSize(fullPath);
    if (!size || size->width == 0 || size->height == 0 || size->width > kMaxPictureSide ||
        size->height > kMaxPictureSide)
        return nullptr;
    return std::make_shared<Texture>(size->width, size->height, fullPath);
}

TexturePtr NullRenderer::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Texture>(width, height, std::string{});
}

TexturePtr NullTextRasterizer::render(const std::string& utf8, const TextStyle& style) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> font(FileUtils::openRegularStream(style.fontPath), &std::fclose);
    if (!font) return nullptr;
    size_t longest = 0, lines = 1;
    measure(utf8, longest, lines);
    const float outline = 2.f * static_cast<float>(std::max(0, style.outlineWidth));
    float w = 0.55f * style.fontSize * static_cast<float>(longest) + (longest ? outline : 0.f);
    float h = 1.25f * style.fontSize * static_cast<float>(lines) + outline;
    if (style.dimensions.width > 0.f) w = style.dimensions.width;
    if (style.dimensions.height > 0.f) h = style.dimensions.height;
    // As every rasteriser: no label's picture is larger than the limit.
    const float most = static_cast<float>(kMaxTextPixels);
    w = std::min(w, most);
    h = std::min(h, most);
    return std::make_shared<Texture>(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)), std::string{});
}

}  // namespace engine
