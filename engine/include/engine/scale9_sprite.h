// Nine-slice sprite: the corners keep their size, the edges stretch along
// their side and the middle both ways, so a panel can take any size.
// Depends on sprite.h (for drawing) and the current engine's texture cache.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // Cap insets default to a third of each side of the picture.
    static std::shared_ptr<Scale9Sprite> create(const std::string& path);
    // `capInsets`: the middle piece, in picture pixels, y down from the top.
    static std::shared_ptr<Scale9Sprite> create(const std::string& path, const Rect& capInsets);

    Scale9Sprite();
    bool init() override;
    // True even when the picture is missing: the node is then empty.
    bool initWithFile(const std::string& path, const Rect& capInsets = {});

    // The content size is the size drawn; it starts as the picture's size.
    void setPreferredSize(Size s) { setContentSize(s); }
    Size getOriginalSize() const;  // the picture's size

    // An empty rectangle restores the default (a third of each side).
    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const { return insets_; }

    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "Scale9Sprite"; }
    std::string picturePath() const override { return path_; }

private:
    TexturePtr texture_;
    Rect insets_;
    std::string path_;
};

}  // namespace engine
