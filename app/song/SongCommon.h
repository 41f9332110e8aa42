// Pieces the song's episode layers share: design points shifted by the
// letterbox margins, looping timeline animations and the karaoke picture
// pair of a subtitle line.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

namespace song {

// (MyHelper::AddX + x, MyHelper::AddY + y): a design point measured from the design area's bottom-left.
engine::Vec2 designPoint(float x, float y);

// A timeline animation node at `at`, its timeline looping from frame 0.
std::shared_ptr<engine::Node> loopingAnimation(const std::string& path, engine::Vec2 at);

// Plain picture of a line, centred at `centre`.
std::shared_ptr<engine::Sprite> plainLine(const std::string& frame, engine::Vec2 centre);
// Highlighted picture of a line: its left edge on the plain picture's, shown
// from that edge with width 0 so that TextureRectangleBy steps reveal it.
std::shared_ptr<engine::Sprite> highlightLine(const std::string& frame, engine::Vec2 centre);

}  // namespace song
