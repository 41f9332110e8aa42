// Box mode of the harakat and tanwin modules (Belajar4, Belajar6): the 28
// letters on a panel, each with the chosen vowel's mark against its ink; a tapped letter zooms up on a card and is read. The two scenes
// differ only in the table they hand to this class.
#pragma once

#include <array>
#include <memory>

#include "learn/BelajarGrid.h"
#include "learn/LearnCommon.h"

namespace engine {
class Button;
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// What tells the harakat box from the tanwin box.
struct BelajarBoxTable {
    std::array<const tables::SyllableTable*, 3> readings;
    std::array<const char*, 3> soundMarks;  // the sound folders of the readings
    std::array<const char*, 3> marks;       // selectors, grid and card
    BelajarGridLook look;  // the grid's letters and the list mode of the module
};

class BelajarBox : public BelajarGrid {
public:
    bool init() override;

    void callbackHarakat(engine::Node* sender);
    void AnimasiBelajar(engine::Node* sender, int index) override;

    int selectedVowel() const { return vowel_; }

protected:
    explicit BelajarBox(const BelajarBoxTable& table);

private:
    void setSelectorLook(engine::Button& selector, bool selected);
    void placeCardMarks();
    std::string letterSound(int index) const override;

    const BelajarBoxTable& table_;
    int vowel_ = 0;
    std::array<learn::Syllables, 3> syllables_;

    std::array<engine::Button*, 3> selectors_{};
    std::array<std::array<engine::Sprite*, tables::kLetterCount>, 3> gridMarks_{};
    std::array<engine::Sprite*, 3> cardMarks_{};
};
