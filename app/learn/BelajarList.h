// List mode of the harakat and tanwin modules (Belajar3, Belajar5): one
// letter at a time with its three syllables, read aloud in a timed chain.
// The two scenes differ only in the table they hand to this class.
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

// What tells the harakat list from the tanwin list.
struct BelajarListTable {
    bool silenceMusic;                            // theme volume to 0 on creation
    std::array<const tables::SyllableTable*, 3> readings;  // by syllable button
    std::array<const char*, 3> marks;             // the sound folders of the readings
    const char* markSuffix;                       // "belajar/harakat/" + (k + 1) + suffix
    std::shared_ptr<engine::Scene> (*boxMode)();  // the other mode of the module
};

class BelajarList : public engine::Layer {
public:
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void GoToBelajar();
    void PlaySound();
    void callbackBox();
    void callbackContent(engine::Node* sender);
    void NextObject();
    void PrevObject();
    void Otomatis();
    void Otomatis_time();
    void Opsi1Clicked();
    void Opsi2Clicked();

    int currentIndex() const { return index_; }
    bool isAutomatic() const { return automatic_; }
    bool isBusy() const { return busy_; }

protected:
    explicit BelajarList(const BelajarListTable& table) : table_(table) {}

private:
    // How a chain differs by who started it.
    enum class Chain { Plain, CardTap, Replay };
    void startChain(float wait, Chain kind);
    void chainStep(int k, Chain kind);
    void showCard();
    void stepArrow(engine::MenuItemImage* arrow);
    void clearBusyAfter(float seconds);
    std::string soundOf(int k) const;

    const BelajarListTable& table_;
    int index_ = 0;
    bool automatic_ = false;
    bool busy_ = false;
    std::array<learn::Syllables, 3> syllables_;

    std::array<engine::Button*, 3> buttons_{};
    std::array<engine::Label*, 3> labels_{};
    std::array<engine::Sprite*, 3> marks_{};  // one per syllable button, its child
    learn::ListModeParts parts_;  // back, sound, card, arrows, automatic
    // Runs what cancelling the layer's actions must not reach: the end of the
    // busy lock and a started return to the learning menu.
    engine::Node* keeper_ = nullptr;
};
