// Guess the harakat: the mark quiz with fathah, kasrah and dummah.
#pragma once

#include <memory>

#include "games/MarkQuiz.h"
#include "shell/HijaiyahTables.h"

// Adds data but no behaviour: the base quiz is driven by kTable, passed in the constructor. The
// references are aliases of the shared tables, so kTable can point at them without a copy.
class Play2 : public MarkQuiz {
public:
    static constexpr const SyllableTable& text_fathah = tables::text_fathah;
    static constexpr const SyllableTable& text_kasrah = tables::text_kasrah;
    static constexpr const SyllableTable& text_dummah = tables::text_dummah;
    static constexpr const std::array<const char*, 3>& url_harakat = tables::url_harakat_play2;

    static const MarkQuizTable kTable;
    static std::shared_ptr<engine::Scene> createScene();

    Play2() : MarkQuiz(kTable) {}
};
