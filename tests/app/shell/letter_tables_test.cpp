// The reading tables, made from the asset sources' letter table, read as the
// letter table of the cards lists them: consonant, then vowel and tanwin.
#include <gtest/gtest.h>

#include <string>

#include "shell/HijaiyahTables.h"

namespace {

// Checks the six reading tables against hand-written spellings for eight letters, then two letters
// whose readings are identical. Each table holds one mark and is indexed from 0, while the tests
// and the pictures count letters from 1.
TEST(LetterTables, EachLetterReadsWithItsOwnConsonantAndEveryMark) {
    struct Row {
        int letter;
        const char* fathah;
        const char* kasrah;
        const char* dummah;
        const char* fathatain;
        const char* kasratain;
        const char* dummatain;
    };
    for (const Row& r : {Row{1, "A", "I", "U", "AN", "IN", "UN"}, Row{4, "TSA", "TSI", "TSU", "TSAN", "TSIN", "TSUN"},
                         Row{7, "KHA", "KHI", "KHU", "KHAN", "KHIN", "KHUN"},
                         Row{13, "SYA", "SYI", "SYU", "SYAN", "SYIN", "SYUN"},
                         Row{18, "'A", "'I", "'U", "'AN", "'IN", "'UN"},
                         Row{19, "GHA", "GHI", "GHU", "GHAN", "GHIN", "GHUN"},
                         Row{26, "WA", "WI", "WU", "WAN", "WIN", "WUN"}, Row{28, "YA", "YI", "YU", "YAN", "YIN", "YUN"}}) {
        SCOPED_TRACE(r.letter);
        // Letter numbers start at 1 and table rows at 0, so letter 4 is read from row 3, where the
        // fathah table must hold "TSA".
        const auto i = static_cast<size_t>(r.letter - 1);
        EXPECT_STREQ(tables::text_fathah[i], r.fathah);
        EXPECT_STREQ(tables::text_kasrah[i], r.kasrah);
        EXPECT_STREQ(tables::text_dummah[i], r.dummah);
        EXPECT_STREQ(tables::text_fathatain[i], r.fathatain);
        EXPECT_STREQ(tables::text_kasratain[i], r.kasratain);
        EXPECT_STREQ(tables::text_dummatain[i], r.dummatain);
    }
}

TEST(LetterTables, HaAndTheLastHaAreSpelledAlikeAndOnlyTheirNumbersTellThemApart) {
    // Rows 5 and 26 are letters 6 and 27. Their text matches in all six tables, so a reading alone
    // can't be turned back into a letter number.
    for (const auto* table : {&tables::text_fathah, &tables::text_kasrah, &tables::text_dummah,
                              &tables::text_fathatain, &tables::text_kasratain, &tables::text_dummatain})
        EXPECT_STREQ((*table)[5], (*table)[26]);
    // The picture is asked for by letter number, not by row: 28 gives 28.png.
    EXPECT_EQ(tables::letterPicture(28), "gameplay/hijaiyah/28.png");
}

}  // namespace
