// What the two grids with a zooming card share (Belajar2, and Belajar4 and
// Belajar6 through BelajarBox): the panel of 28 letters, the card, the ready
// flag, the automatic highlight every 2 s and the way back.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/layer.h"
#include "learn/LearnCommon.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// How one grid differs in its letters' size and the module it returns to.
struct BelajarGridLook {
    float gridScale;                               // a grid letter at rest
    float highlightScale;                          // the automatic highlight dips to this and back
    float firstRowDown;                            // the first row's centre below the panel's top
    std::shared_ptr<engine::Scene> (*listMode)();  // the other mode of the module
};

class BelajarGrid : public engine::Layer {
public:
    void onKeyReleased(engine::KeyCode code) override;

    virtual void AnimasiBelajar(engine::Node* sender, int index) = 0;
    void ZoomOut(float elapsed);
    void Otomatis();
    void Otomatis_time(float elapsed);
    void GoToBelajar();
    void Opsi1Clicked();
    void Opsi2Clicked();

    int currentIndex() const { return index_; }
    bool isReady() const { return ready_; }
    bool isAutomatic() const { return automatic_; }

protected:
    explicit BelajarGrid(const BelajarGridLook& look) : look_(look) {}

    // Reads the visible area, enables the back key and lays the background.
    void beginLayout();
    // The panel with its header and the 28 letters; returns the panel.
    engine::Sprite* addPanel();
    // The hidden card on top of everything added so far, with `text` under its letter.
    engine::Sprite* addCard(const std::string& text);
    // A letter tap: unless automatic or not ready, presses the letter, pops
    // the card up with its picture, cuts every sound and plans the ZoomOut.
    bool openCard(engine::Node* sender, int index, std::shared_ptr<engine::Sequence> press);

    // The ready flag: false if already taken, else taken now; and its return.
    bool claimReady();
    void readyAfter(float seconds);

    // The sound of letter `index` for the current automatic step and card.
    virtual std::string letterSound(int index) const = 0;
    // Called at each automatic step before the sound.
    virtual void onAutomaticStep(int /*index*/) {}

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::MenuItemImage* backItem_ = nullptr;
    engine::MenuItemImage* autoItem_ = nullptr;
    std::array<engine::MenuItemImage*, tables::kLetterCount> grid_{};
    engine::Sprite* card_ = nullptr;
    engine::Sprite* cardLetter_ = nullptr;
    engine::Label* cardName_ = nullptr;

private:
    const BelajarGridLook& look_;
    int index_ = 0;
    bool ready_ = true;
    bool automatic_ = false;
};
