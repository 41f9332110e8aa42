// The constant letter tables: the number of letters, the Latin readings of
// every letter with each harakat and tanwin (index = letter number - 1; the
// one source of these texts), the mark-bubble pictures of the two mark
// quizzes, the usage-counter keys in report order, and the asset paths built
// from a letter number.
#pragma once

#include <array>
#include <string>

namespace tables {

inline constexpr int kLetterCount = 28;
using SyllableTable = std::array<const char*, kLetterCount>;

inline constexpr SyllableTable text_fathah = {
    "A", "BA", "TA", "TSA", "JA", "HA", "KHA", "DA", "DZA", "RA", "ZA", "SA", "SYA", "SHA", "DHA", "THA",
    "ZHA", "'A", "GHA", "FA", "QA", "KA", "LA", "MA", "NA", "WA", "HA", "YA",
};

inline constexpr SyllableTable text_kasrah = {
    "I", "BI", "TI", "TSI", "JI", "HI", "KHI", "DI", "DZI", "RI", "ZI", "SI", "SYI", "SHI", "DHI", "THI",
    "ZHI", "'I", "GHI", "FI", "QI", "KI", "LI", "MI", "NI", "WI", "HI", "YI",
};

inline constexpr SyllableTable text_dummah = {
    "U", "BU", "TU", "TSU", "JU", "HU", "KHU", "DU", "DZU", "RU", "ZU", "SU", "SYU", "SHU", "DHU", "THU",
    "ZHU", "'U", "GHU", "FU", "QU", "KU", "LU", "MU", "NU", "WU", "HU", "YU",
};

inline constexpr SyllableTable text_fathatain = {
    "AN", "BAN", "TAN", "TSAN", "JAN", "HAN", "KHAN", "DAN", "DZAN", "RAN", "ZAN", "SAN", "SYAN", "SHAN",
    "DHAN", "THAN", "ZHAN", "'AN", "GHAN", "FAN", "QAN", "KAN", "LAN", "MAN", "NAN", "WAN", "HAN", "YAN",
};

inline constexpr SyllableTable text_kasratain = {
    "IN", "BIN", "TIN", "TSIN", "JIN", "HIN", "KHIN", "DIN", "DZIN", "RIN", "ZIN", "SIN", "SYIN", "SHIN",
    "DHIN", "THIN", "ZHIN", "'IN", "GHIN", "FIN", "QIN", "KIN", "LIN", "MIN", "NIN", "WIN", "HIN", "YIN",
};

inline constexpr SyllableTable text_dummatain = {
    "UN", "BUN", "TUN", "TSUN", "JUN", "HUN", "KHUN", "DUN", "DZUN", "RUN", "ZUN", "SUN", "SYUN", "SHUN",
    "DHUN", "THUN", "ZHUN", "'UN", "GHUN", "FUN", "QUN", "KUN", "LUN", "MUN", "NUN", "WUN", "HUN", "YUN",
};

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
