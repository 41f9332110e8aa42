// The fitted design area (1280 x 768 points centred in the visible area) and
// conversions into it. Written once at launch.
#pragma once

#include <string>

#include "engine/types.h"

class MyHelper {
public:
    MyHelper() = delete;

    static engine::Size DesignResolutionSize;
    static float AddX;  // left margin of the centred design area
    static float AddY;  // bottom (and top) margin

    static std::string ToString(int value);
    // Stores the design size, computes the margins from the visible size and logs them.
    static void SetDesignResolutionSize(engine::Size designSize);
    // Design point from the top-left corner (y down) -> scene point (y up).
    static engine::Vec2 ToNormal(float x, float y);
};
