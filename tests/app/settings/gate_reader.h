// A parent at the parental gate: reads the instruction shown in words and
// answers it through the screen, as a finger would.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/label.h"
#include "settings/Verifikasi.h"
#include "support/harness.h"

namespace gatetest {

// What a reader makes of an instruction: (digit, count), or (0, 0).
inline std::pair<int, int> readInstruction(const std::string& text) {
    static const std::map<std::string, int> numbers = {{"satu", 1}, {"dua", 2}, {"tiga", 3},
                                                       {"empat", 4}, {"lima", 5}};
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() != 6 || w[0] != "Tekan" || w[1] != "angka" || w[3] != "sebanyak" || w[5] != "kali") return {0, 0};
    const auto d = numbers.find(w[2]), c = numbers.find(w[4]);
    if (d == numbers.end() || c == numbers.end()) return {0, 0};
    return {d->second, c->second};
}

inline std::string shownText(const test::Harness& h, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(h.findName(name));
    return label ? label->getString() : std::string("<none>");
}

// Taps the answer of the gate on screen (grown by now) and waits through the
// quiet moment; false when there was no instruction to read.
inline bool answerGate(test::Harness& h) {
    const auto [digit, count] = readInstruction(shownText(h, "instruction"));
    if (!digit) return false;
    for (int i = 0; i < count; ++i) {
        if (!h.tapName("angka" + std::to_string(digit))) return false;
        h.advance(0.3);
    }
    h.advance(Verifikasi::kSettle + 0.05);
    return true;
}

}  // namespace gatetest
