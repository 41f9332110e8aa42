/*
 * Small factories for the song's layers, with plainLine and highlightLine meant to be called with
 * the same centre so that the two pictures overlap.
 */
#include "song/SongCommon.h"

#include "engine/timeline.h"
#include "shell/MyHelper.h"

using namespace engine;

namespace song {

Vec2 designPoint(float x, float y) { return {MyHelper::AddX + x, MyHelper::AddY + y}; }

std::shared_ptr<Node> loopingAnimation(const std::string& path, Vec2 at) {
    auto node = Timeline::createNode(path);
    node->setPosition(at);
    auto timeline = Timeline::createTimeline(path);
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
    return node;
}

std::shared_ptr<Sprite> plainLine(const std::string& frame, Vec2 centre) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    s->setPosition(centre);
    return s;
}

std::shared_ptr<Sprite> highlightLine(const std::string& frame, Vec2 centre) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    const float w = s->getContentSize().width;
    s->setAnchorPoint({0.f, 0.5f});
    // With the anchor on the left edge, x moves back by half the width, measured before the crop:
    // a 400 wide picture centred at 640 starts at 440.
    s->setPosition(centre.x - w / 2, centre.y);
    Rect r = s->getTextureRect();
    r.size.width = 0.f;
    s->setTextureRect(r);
    return s;
}

}  // namespace song
