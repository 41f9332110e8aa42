// Shared by the touchable widgets (buttons, menu items): the hit test.
#pragma once

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/node.h"

namespace engine::detail {

// Whether a scene point lies on the node's content rectangle as drawn. A node
// scaled to nothing (a collapsed panel's children) is never hit.
inline bool hitsContent(const Node& node, Vec2 scenePoint) {
    const AffineTransform w = node.getNodeToWorldTransform();
    const float det = w.a * w.d - w.b * w.c;
    if (!(std::fabs(det) > 1e-6f)) return false;
    const Vec2 local = w.inverse().apply(scenePoint);
    const Size s = node.getContentSize();
    return Rect{Vec2{}, s}.containsPoint(local);
}

}  // namespace engine::detail
