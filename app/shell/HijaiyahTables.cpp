#include "shell/HijaiyahTables.h"

#include "shell/_Helper.h"

namespace tables {

std::string letterPicture(int letter) { return "gameplay/hijaiyah/" + _Helper::ToString(letter) + ".png"; }
std::string letterSound(int letter) { return "sound/hijaiyah/" + _Helper::ToString(letter) + ".mp3"; }

}  // namespace tables
