// The one table from a game number (the game menu's button, 1..6) to its
// game scene, shared by the level choice and the result screen's replay.
#pragma once

#include <memory>
#include <string>

#include "engine/layer.h"
#include "engine/types.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class MyAudioManager;

// The scene class of game `learnPlay` (1..6), "" for another number.
const char* gameSceneName(int learnPlay);

// A new scene of game `learnPlay`, or null (with one log line) for a game
// that is not built.
std::shared_ptr<engine::Scene> makeGameScene(int learnPlay);

// The star sparkle of a right answer or a landing star, at `position` in
// `parent`; it removes itself when it is over.
void addSparkle(engine::Node* parent, engine::Vec2 position);


// "MM:SS" of the whole seconds left on a game clock (89.5 s shows "01:29").
std::string clockText(float timeLeft);

// The audio manager, and a number from the shared random generator in low..high (both included).
MyAudioManager* audio();
int randomIn(int low, int high);

// How a game draws its top count boxes ("gameplay/box-top.png" with an icon
// at the left and the count to its right), in box coordinates.
struct CountBoxLook {
    float iconX = 50.f;  // the icon is centred on the box's height
    float iconScale = 1.f;
    const char* font = "fonts/po.ttf";
    float fontSize = 40.f;
    engine::Vec2 countAt{170.f, 55.f};
};
// A count box showing `text`; `count` is set to its label.
std::shared_ptr<engine::Sprite> makeCountBox(const CountBoxLook& look, const std::string& icon,
                                             const std::string& text, engine::Label*& count);
