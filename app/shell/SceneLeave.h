// The one way a screen accepts a leave that waits before replacing itself:
// everything the screen had going (card chains, automatic steps, game
// clocks, pending greetings and question voices, on any of its nodes) stops
// at once, and the replacement runs after the wait on a keeper node of its
// own, which nothing the screen does can cancel. Start the leaving animation
// and its sound after this call: they are all that is left running.
#pragma once

#include <functional>

namespace engine {
class Node;
enum class KeyCode : int;
}  // namespace engine

enum class InputWhileLeaving {
    Off,  // the screen takes no more touches or keys (a tap then could only start something)
    On,   // taps still reach the screen's handlers, which find the tap gate closed
};

// `replace` requests the scene change; should it request none, input comes back.
void leaveAfter(engine::Node& screen, float wait, std::function<void()> replace,
                InputWhileLeaving input = InputWhileLeaving::Off);

// A new screen accepts its first tap, and a back comes from the button unless the key says so.
void armTapGate();

// The back of a screen, through the one-tap gate: false when the gate is
// already closed. Otherwise it closes the gate, leaves as `leaveAfter` does,
// plays the tap sound and pulses `backButton` when the back came from it
// rather than the device key. What else the screen does on its way out
// (the theme, its own leaving moves) follows the call.
bool leaveByBack(engine::Node& screen, engine::Node* backButton, float wait, std::function<void()> replace);

// The device back key: marks the back as the key's, then calls `back`.
void onBackKey(engine::KeyCode code, const std::function<void()>& back);

// Stops every action, timer and update of `node` and its subtree.
void stopEverythingUnder(engine::Node& node);
