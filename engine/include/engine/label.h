// Text label: a string rasterised by the engine's text backend with a
// TrueType font, colour, outline, alignment and an optional box. The picture
// is kept until the text or the style changes; the content size is its size.
// A font that cannot be used leaves the label empty (content size 0).
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class Label : public Node {
public:
    // `fontFile` is a resource path; `dimensions` 0 x 0 fits the box to the text.
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                                Size dimensions = {}, TextHAlign hAlign = TextHAlign::Left,
                                                TextVAlign vAlign = TextVAlign::Top);
    // As createWithTTF: our "system" fonts are font files in the resources too.
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, const std::string& fontFile,
                                                       float size, Size dimensions = {},
                                                       TextHAlign hAlign = TextHAlign::Left,
                                                       TextVAlign vAlign = TextVAlign::Top);

    Label();
    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float size, Size dimensions,
                     TextHAlign hAlign, TextVAlign vAlign);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTextColor(Color4B color);
    Color4B getTextColor() const { return style_.color; }
    // Width in points; 0 or less turns the outline off.
    void enableOutline(Color4B color, int width);
    void setFontSize(float size);
    // A new font file (resource path).
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setDimensions(float width, float height);
    void setAlignment(TextHAlign hAlign);
    void setAlignment(TextHAlign hAlign, TextVAlign vAlign);
    const TextStyle& getStyle() const { return style_; }

    // The rendered picture; null when the text is empty or the font unusable.
    const TexturePtr& getTexture() const { return texture_; }

    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "Label"; }
    std::string text() const override { return text_; }

private:
    void render();

    std::string text_;
    std::string fontFile_;
    TextStyle style_;
    TexturePtr texture_;
};

}  // namespace engine
