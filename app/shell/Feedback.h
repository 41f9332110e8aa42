// What every screen does the same way on a tap: the tap sound, the press
// squeeze of a button, and the theme started again on the way back to a menu.
#pragma once

#include <memory>

namespace engine {
class Node;
class Sequence;
}  // namespace engine

// Stops every effect, then the tap sound, so that a new voice cuts off the old one.
void tapFeedback();
// Scale to 0.8 and back to 1.0, 0.1 s each.
std::shared_ptr<engine::Sequence> squeeze();
// The chosen menu button's bounce while its voice plays: up to 1.1, back, up to 1.05, back, 1 s in all.
std::shared_ptr<engine::Sequence> chosenBounce();
// Runs the squeeze on `button`.
void pressAnimation(engine::Node* button);
// With music switched on, the theme starts again from its beginning at `volume`.
void restartTheme(float volume);
