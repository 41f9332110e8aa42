// The one table of the screens a button can open, by class name.
#pragma once

#include <memory>
#include <string>

#include "engine/layer.h"

using ScreenFactory = std::shared_ptr<engine::Scene> (*)();

// The factory of the screen `className`; null for a name that is no screen.
ScreenFactory screenFactory(const std::string& className);
