/*
 * Centres the design area in the visible area and maps top-left design points to scene points.
 * SetDesignResolutionSize must run before ToNormal, or the margins are still 0.
 */
#include "shell/MyHelper.h"

#include "engine/director.h"
#include "engine/log.h"

engine::Size MyHelper::DesignResolutionSize{0.f, 0.f};
float MyHelper::AddX = 0.f;
float MyHelper::AddY = 0.f;

std::string MyHelper::ToString(int value) { return std::to_string(value); }

void MyHelper::SetDesignResolutionSize(engine::Size designSize) {
    DesignResolutionSize = designSize;
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    // A 1366 x 768 view with a 1280 x 768 design gives AddX 43 and AddY 0.
    AddX = (vs.width - designSize.width) * 0.5f;
    AddY = (vs.height - designSize.height) * 0.5f;
    engine::log("DESIGN RESOLUTION. X: %f, Y: %f", static_cast<double>(AddX), static_cast<double>(AddY));
}

engine::Vec2 MyHelper::ToNormal(float x, float y) {
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    return {x + AddX, vs.height - y - AddY};
}
