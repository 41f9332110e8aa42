/*
 * Shows text as a ready-made picture: the setters store their values in text_ or style_ and call
 * render(), which has the engine's text service draw the whole string into texture_ again. A
 * setter given the value it already holds returns early, because that redraw is the costly step.
 * draw() reads only the finished picture and the content size, so a changed style has to pass
 * through render() to be seen.
 */
#include "engine/label.h"

#include "engine/engine.h"
#include "engine/sprite.h"

namespace engine {

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                            Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    auto l = makeNode<Label>();
    l->initWithTTF(text, fontFile, size, dimensions, hAlign, vAlign);
    return l;
}

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontFile, float size,
                                                   Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    return createWithTTF(text, fontFile, size, dimensions, hAlign, vAlign);
}

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

bool Label::init() { return Node::init(); }

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float size, Size dimensions,
                        TextHAlign hAlign, TextVAlign vAlign) {
    text_ = text;
    fontFile_ = fontFile;
    // style_.fontPath takes the looked-up path while fontFile_ keeps the name as passed, so
    // setFontFile() compares like with like. An empty name skips the lookup, and render() then
    // makes no picture.
    style_.fontPath = fontFile.empty() ? std::string{} : Engine::get().files().fullPathForFilename(fontFile);
    style_.fontSize = size;
    style_.dimensions = dimensions;
    style_.hAlign = hAlign;
    style_.vAlign = vAlign;
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setTextColor(Color4B color) {
    if (color == style_.color) return;
    style_.color = color;
    render();
}

void Label::enableOutline(Color4B color, int width) {
    // Clamped before the comparison, so widths -3 and 0 count as equal and do not cause a redraw.
    const int w = width > 0 ? width : 0;
    if (color == style_.outlineColor && w == style_.outlineWidth) return;
    style_.outlineColor = color;
    style_.outlineWidth = w;
    render();
}

void Label::setFontSize(float size) {
    if (size == style_.fontSize) return;
    style_.fontSize = size;
    render();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == fontFile_) return;
    fontFile_ = fontFile;
    style_.fontPath = fontFile.empty() ? std::string{} : Engine::get().files().fullPathForFilename(fontFile);
    render();
}

void Label::setDimensions(float width, float height) {
    const Size d{width, height};
    if (d == style_.dimensions) return;
    style_.dimensions = d;
    render();
}

void Label::setAlignment(TextHAlign hAlign) { setAlignment(hAlign, style_.vAlign); }

void Label::setAlignment(TextHAlign hAlign, TextVAlign vAlign) {
    if (hAlign == style_.hAlign && vAlign == style_.vAlign) return;
    style_.hAlign = hAlign;
    style_.vAlign = vAlign;
    render();
}

// Sets the content size too: the picture's size, the requested dimensions for an empty string, or
// zero when there is text but no picture. A label of 200 by 50 keeps that box when its text is
// cleared.
void Label::render() {
    // Rasterised once per change of text or style, never per frame.
    texture_.reset();
    if (!text_.empty() && !style_.fontPath.empty()) texture_ = Engine::get().text().render(text_, style_);
    if (texture_)
        setContentSize(texture_->size());
    else
        setContentSize(text_.empty() ? style_.dimensions : Size{});
}

void Label::draw(const DrawContext& ctx) {
    if (!texture_) return;
    const Size s = getContentSize();
    Sprite::drawPicture(ctx, *texture_, {Vec2{}, texture_->size()}, {0.f, 0.f, s.width, s.height}, false, false,
                        BlendMode::Alpha);
}

}  // namespace engine
