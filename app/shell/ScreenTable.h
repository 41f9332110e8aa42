// The one table of the screens a button can open, by class name. A screen
// that is not built yet has no factory: the button that leads to it sounds
// the tap and leaves the tap gate, the music and the counters as they were.
#pragma once

#include <memory>
#include <string>

#include "engine/layer.h"

using ScreenFactory = std::shared_ptr<engine::Scene> (*)();

// The factory of the screen `className`, or null when it is not built yet.
ScreenFactory screenFactory(const std::string& className);

// For a tap that leads to `className`: its factory, or null with one log line.
ScreenFactory openableScreen(const std::string& className);

// Tests only: puts `factory` (null = not built) in place of a screen's own
// and returns what was there.
ScreenFactory swapScreenForTesting(const std::string& className, ScreenFactory factory);
