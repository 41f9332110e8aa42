/*
 * Turns letter numbers into asset paths, and the first character of an Arabic text back into its
 * letter number. Numbers start at 1; the path builders insert the number they are given without
 * checking it, so the range is the caller's to keep.
 */
#include "shell/HijaiyahTables.h"

#include "shell/_Helper.h"

namespace tables {

std::string letterPicture(int letter) { return "gameplay/hijaiyah/" + _Helper::ToString(letter) + ".png"; }
std::string letterSound(int letter) { return "sound/hijaiyah/" + _Helper::ToString(letter) + ".mp3"; }
std::string syllableSound(const std::string& mark, int letter) {
    return "sound/" + mark + "/" + _Helper::ToString(letter) + ".mp3";
}

int letterOfText(const std::string& text) {
    // Alphabetical order, as the letter numbers go (wau before ha).
    static const char16_t kLetters[kLetterCount + 1] = u"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631"
                                                        u"\u0632\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641"
                                                        u"\u0642\u0643\u0644\u0645\u0646\u0648\u0647\u064A";
    // Every Arabic letter is two bytes in UTF-8: 110xxxxx 10xxxxxx.
    if (text.size() < 2) return 0;
    const auto b0 = static_cast<unsigned char>(text[0]), b1 = static_cast<unsigned char>(text[1]);
    if ((b0 & 0xE0) != 0xC0 || (b1 & 0xC0) != 0x80) return 0;
    // Joins five payload bits with six: alif is D8 A7, giving 0x600 | 0x27 = 0x627, the first
    // entry, so letter 1.
    const char16_t c = static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
    for (int i = 0; i < kLetterCount; ++i)
        if (kLetters[i] == c) return i + 1;
    return 0;
}

}  // namespace tables
