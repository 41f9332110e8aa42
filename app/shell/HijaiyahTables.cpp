/*
 * Joins a letter number into an asset path without checking its range; letter 5 with the mark
 * "Fathah" gives "sound/Fathah/5.mp3".
 */
#include "shell/HijaiyahTables.h"

#include "shell/_Helper.h"

namespace tables {

std::string letterPicture(int letter) { return "gameplay/hijaiyah/" + _Helper::ToString(letter) + ".png"; }
std::string letterSound(int letter) { return "sound/hijaiyah/" + _Helper::ToString(letter) + ".mp3"; }
std::string syllableSound(const std::string& mark, int letter) {
    return "sound/" + mark + "/" + _Helper::ToString(letter) + ".mp3";
}

}  // namespace tables
