// Box mode of the harakat and tanwin modules (Belajar4, Belajar6): the 28
// letters on a panel, each with the chosen vowel's mark placed for its
// shape; a tapped letter zooms up on a card and is read. The two scenes
// differ only in the table they hand to this class.
#pragma once

#include <array>
#include <memory>

#include "engine/layer.h"
#include "learn/LearnCommon.h"

namespace engine {
class Button;
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// Grid mark offsets (dx, dy) per letter index, for fathah, kasrah and dummah.
using MarkOffsets = std::array<std::array<engine::Vec2, 3>, learn::kLetters>;
// The harakat offsets; the tanwin table starts from these.
extern const MarkOffsets kHarakatMarkOffsets;

// What tells the harakat box from the tanwin box.
struct BelajarBoxTable {
    std::array<const char*, 3> vowels;
    std::array<const char*, 3> soundFolders;
    std::array<const char*, 3> marks;  // selectors, grid and card
    MarkOffsets offsets;
    std::shared_ptr<engine::Scene> (*listMode)();  // the other mode of the module
};

class BelajarBox : public engine::Layer {
public:
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void callbackHarakat(engine::Node* sender);
    void AnimasiBelajar(engine::Node* sender, int index);
    void ZoomOut(float elapsed);
    void Otomatis();
    void Otomatis_time(float elapsed);
    void GoToBelajar();
    void Opsi1Clicked();
    void Opsi2Clicked();

    int currentIndex() const { return index_; }
    int selectedVowel() const { return vowel_; }
    bool isReady() const { return ready_; }
    bool isAutomatic() const { return automatic_; }

protected:
    explicit BelajarBox(const BelajarBoxTable& table) : table_(table) {}

private:
    void setSelectorLook(engine::Button& selector, bool selected);
    std::string soundOf(int letterIndex) const;

    const BelajarBoxTable& table_;
    int index_ = 0;
    bool ready_ = true;
    bool automatic_ = false;
    int vowel_ = 0;
    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    std::array<learn::Syllables, 3> syllables_;

    engine::MenuItemImage* backItem_ = nullptr;
    engine::MenuItemImage* autoItem_ = nullptr;
    std::array<engine::Button*, 3> selectors_{};
    std::array<engine::MenuItemImage*, learn::kLetters> grid_{};
    std::array<std::array<engine::Sprite*, learn::kLetters>, 3> gridMarks_{};
    engine::Sprite* card_ = nullptr;
    engine::Sprite* cardLetter_ = nullptr;
    engine::Label* cardName_ = nullptr;
    std::array<engine::Sprite*, 3> cardMarks_{};
};
