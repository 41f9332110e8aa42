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
}

enum class InputWhileLeaving {
    Off,  // the screen takes no more touches or keys (a tap then could only start something)
    On,   // taps still reach the screen's handlers, which find the tap gate closed
};

// `replace` requests the scene change; should it request none, input comes back.
void leaveAfter(engine::Node& screen, float wait, std::function<void()> replace,
                InputWhileLeaving input = InputWhileLeaving::Off);

// Stops every action, timer and update of `node` and its subtree.
void stopEverythingUnder(engine::Node& node);
