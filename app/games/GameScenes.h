// The one table from a game number (the game menu's button, 1..6) to its
// game scene, shared by the level choice and the result screen's replay.
#pragma once

#include <memory>
#include <string>

#include "engine/layer.h"
#include "shell/Feedback.h"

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
