// Actions that animate a sprite's texture rectangle, and with it its size:
// wipe reveals. Both read the rectangle when they start, so several in a
// sequence continue from where the previous one left it. Their target must
// be a sprite; on any other node they do nothing.
#pragma once

#include <memory>

#include "engine/action.h"
#include "engine/types.h"

namespace engine {

// Adds a change rectangle (x, y, width, height) over the duration.
class TextureRectangleBy : public ActionInterval {
public:
    static std::shared_ptr<TextureRectangleBy> create(float duration, float x, float y, float width, float height);
    static std::shared_ptr<TextureRectangleBy> create(float duration, Vec2 origin, Size size);
    static std::shared_ptr<TextureRectangleBy> create(float duration, const Rect& change);
    bool initWithDuration(float duration, const Rect& change);

    ActionPtr clone() const override;
    // The same duration with every component of the change negated.
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOutsideCode() const override { return false; }

protected:
    Rect current_, start_, change_;
};

// Moves the rectangle to an end rectangle over the duration. No reverse.
class TextureRectangleTo : public ActionInterval {
public:
    static std::shared_ptr<TextureRectangleTo> create(float duration, float x, float y, float width, float height);
    static std::shared_ptr<TextureRectangleTo> create(float duration, Vec2 origin, Size size);
    static std::shared_ptr<TextureRectangleTo> create(float duration, const Rect& end);
    bool initWithDuration(float duration, const Rect& end);

    ActionPtr clone() const override;
    ActionPtr reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOutsideCode() const override { return false; }

protected:
    Rect current_, start_, end_, change_;
};

}  // namespace engine
