// Every stored-settings key of the app, and the end-of-game statistics that
// the timed quizzes write.
#pragma once

#include <string>

namespace keys {

inline constexpr const char* awal = "awal";
inline constexpr const char* bgmusic_play = "bgmusic_play";
inline constexpr const char* is_show_gift = "is_show_gift";
// Usage counters: "belajar1".."belajar3" per learning module, "bermain1".."bermain6" per game button.
std::string belajar(int module);
std::string bermain(int gameButton);

}  // namespace keys

// The stored counter + 1 (absent reads 0), staying at the largest integer once there.
int counterPlusOne(const std::string& key);
// Read, add 1, write back.
void incrementCounter(const std::string& key);

// End of a `Play2` / `Play3` game (`game` is "Play2" or "Play3"): best,
// total, count (fixed at the game's creation) and average, with debug lines.
void storeGameStatistics(const std::string& game, int score, int count);
