// The constant letter tables: the number of letters, the Latin readings of
// every letter with each harakat and tanwin (index = letter number - 1; made
// from the letter table of the asset sources), the mark-bubble pictures of the two mark
// quizzes, the usage-counter keys in report order, and the asset paths built
// from a letter number.
#pragma once

#include <array>
#include <string>

namespace tables {

inline constexpr int kLetterCount = 28;
using SyllableTable = std::array<const char*, kLetterCount>;

// The six reading tables, text_fathah ... text_dummatain, are made from the
// asset sources' letter table, as the letters' names are.
}  // namespace tables

#include "shell/HijaiyahReadings.h"

namespace tables {

// Picture numbers under "gameplay/harakat/": fathah and kasrah share 1, fathatain and kasratain 2.
inline constexpr std::array<const char*, 3> url_harakat_play2 = {"1", "1", "3"};
inline constexpr std::array<const char*, 3> url_harakat_play3 = {"2", "2", "4"};

inline constexpr std::array<const char*, 9> db_Name = {"belajar1", "belajar2", "belajar3", "bermain1", "bermain2",
                                                      "bermain3", "bermain4", "bermain5", "bermain6"};

// "gameplay/hijaiyah/<n>.png" and "sound/hijaiyah/<n>.mp3" for letter number n.
std::string letterPicture(int letter);
std::string letterSound(int letter);
// "sound/<mark>/<n>.mp3": letter number n read with a mark ("Fathah", ... "Dummatain").
std::string syllableSound(const std::string& mark, int letter);
// The letter number of the first character of an Arabic text (UTF-8), 0 if none.
int letterOfText(const std::string& text);

}  // namespace tables
