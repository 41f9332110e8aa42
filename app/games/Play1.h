// Guess the reading: a letter is heard and the child taps, among three
// diamond tiles, the one that shows it. Twenty questions from the chosen
// level's letters, ten points per right answer.
#pragma once

#include <array>
#include <memory>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "shell/Practice.h"

class Play1 : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void playCurrentQuestion();
    void soundCallBack();
    void jawabCallback(engine::Node* sender);
    void jawabanCallBack();
    void backClickCallBack();
    void backCallBack();

    // Stars for a final score (10 per right answer, 0..200).
    static int starsForScore(int score);

private:
    // A new correct letter (never the previous one unless `first`) and three different tile letters.
    void drawQuestion(bool first);
    void setTilesEnabled(bool enabled);
    void slideTilesIn();

    int questionsLeft_ = 20;
    int correctLetter_ = 0;
    std::array<int, 3> tileLetters_{};
    int wrongCount_ = 0;
    int rightCount_ = 0;
    int rangeLow_ = 0;
    int rangeHigh_ = 10;
    bool lastAnswerRight_ = false;
    bool leaving_ = false;
    std::unique_ptr<Practice> latihan_;  // "Latihan" chosen instead of a level

    engine::Sprite* rightBox_ = nullptr;
    engine::Sprite* wrongBox_ = nullptr;
    engine::Label* rightLabel_ = nullptr;
    engine::Label* wrongLabel_ = nullptr;
    engine::Button* backButton_ = nullptr;
    engine::Button* soundButton_ = nullptr;
    std::array<engine::Button*, 3> tiles_{};
    std::array<engine::Sprite*, 3> letters_{};
    engine::Sprite* rightPicture_ = nullptr;
    engine::Sprite* wrongPicture_ = nullptr;
};
