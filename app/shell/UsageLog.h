// What the usage report reads about each game: how many times it was
// played (once for every start, by the game's own name), its best score and
// the day it was last played. The game-button counters "bermain1".."bermain6"
// go on as they are; an installation that only has those gets its plays
// worked out from them once, before anything new is counted.
#pragma once

#include <array>
#include <string>

namespace usage {

// The games in report order, which is the game menu's (game buttons 1..6).
inline constexpr std::array<const char*, 6> kGames = {"Play1", "Play2", "Play6", "Play4", "Play3", "Play5"};

// Keys by game name.
std::string playsKey(const std::string& game);  // "main_" + game
std::string bestKey(const std::string& game);   // "tertinggi_" + game
std::string lastKey(const std::string& game);   // "terakhir_" + game, the date as YYYYMMDD

// Takes the plays over from the game-button counters, once per installation.
void takeOverOldCounters();
// A game has started (from the menu or a replay): one play, played today.
void countPlay(const std::string& game);
// A game has ended with `score`: the best score if it beats the stored one.
void recordScore(const std::string& game, int score);

int plays(const std::string& game);
int best(const std::string& game);
int lastPlayed(const std::string& game);  // YYYYMMDD, 0 = never
// "4 Jan 2027"; "" for 0 or a date that is not one.
std::string dateText(int yyyymmdd);

}  // namespace usage
