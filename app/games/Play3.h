// Guess the tanwin: the mark quiz with fathatain, kasratain and dummatain.
#pragma once

#include <memory>

#include "games/MarkQuiz.h"
#include "shell/HijaiyahTables.h"

// Differs from its base only in the table it hands over. The aliases must keep the order
// fathatain, kasratain, dummatain in kTable, where tables and answer names sit in matching
// positions.
class Play3 : public MarkQuiz {
public:
    static constexpr const SyllableTable& text_fathatain = tables::text_fathatain;
    static constexpr const SyllableTable& text_kasratain = tables::text_kasratain;
    static constexpr const SyllableTable& text_dummatain = tables::text_dummatain;
    static constexpr const std::array<const char*, 3>& url_harakat = tables::url_harakat_play3;

    static const MarkQuizTable kTable;
    static std::shared_ptr<engine::Scene> createScene();

    Play3() : MarkQuiz(kTable) {}
};
