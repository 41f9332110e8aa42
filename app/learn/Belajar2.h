// Letter cards, grid mode: the 28 letters on a panel; a tapped letter zooms
// up on a card with its name and sound. Automatic mode highlights one letter
// after another every 2 s. The card's pencil opens the writing screen.
#pragma once

#include <memory>
#include <string>

#include "learn/BelajarGrid.h"

class Belajar2 : public BelajarGrid {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Belajar2();

    bool init() override;
    void AnimasiBelajar(engine::Node* sender, int index) override;
    // The card's pencil: the writing screen at the card's letter.
    void Menulis_clicked();

private:
    std::string letterSound(int index) const override;
    void onAutomaticStep(int index) override;

    int cardIndex_ = 0;
};
