// Run-time state shared by the scenes: the chosen game, the question range of
// the chosen level and the two tap-debounce flags. Never stored across runs.
#pragma once

#include <string>

class _Helper {
public:
    _Helper() = delete;

    static int learn_play;   // game chosen on the game menu, 1..6
    static int random_min;   // lowest letter number of the question range
    static int random_max;   // highest letter number, inclusive
    static bool ISSEKALI;    // true while the scene still accepts a leading tap
    static int KLIKBUTTON;   // 1 = last back came from the on-screen button, 0 = the device key

    // Plain decimal, "-" for negatives, no padding.
    static std::string ToString(int value);
};
