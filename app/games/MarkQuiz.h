// The timed mark quiz behind `Play2` (harakat) and `Play3` (tanwin): a letter
// with a mark is shown and heard, the child taps the mark's name; 90 seconds,
// +10 per right answer, -2 per wrong one, then the stored statistics and the
// result screen. The two games differ only in their MarkQuizTable.
#pragma once

#include <array>
#include <string>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "shell/HijaiyahTables.h"
#include "shell/Practice.h"

using SyllableTable = tables::SyllableTable;

struct MarkQuizTable {
    const char* screenName;
    const char* questionPrefix;                     // followed by the syllable
    std::array<const SyllableTable*, 3> syllables;  // by mark index
    const std::array<const char*, 3>* bubblePictures;
    std::array<const char*, 3> markNames;  // also the folders of the syllable sounds
    const char* answerPictureSuffix;       // "belajar/harakat/<k+1><suffix>.png"
    const char* countKey;                  // read at creation; its value + 1 is the game count
    const char* tutorialVoice;
    const char* questionVoice;
    float firstIntroDelay;
    bool penaltyWithNextQuestion;  // -2 of a wrong answer at the next question rather than at the tap
    const char* statisticsName;    // "Play2" / "Play3" in the statistics keys
};

class MarkQuiz : public engine::Layer {
public:
    static constexpr float kGameSeconds = 90.f;

    explicit MarkQuiz(const MarkQuizTable& table) : table_(table) {}

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    void update(float dt) override;

    void acakSoal();
    void playSoundPanel();
    void playSoundSoal();
    void cekJawabanCallBack(engine::Node* sender);
    void jawabanCallBack();
    void backCallBack();

    // Stars for a final score of 0..210.
    static int starsForScore(int score);
    // "MM:SS" of the whole seconds left.
    static std::string clockText(float timeLeft);

private:
    std::string syllableSound() const;
    void setAnswersEnabled(bool enabled);
    void showScore();
    void endGame();

    const MarkQuizTable& table_;
    int letter_ = 0;
    int mark_ = 0;
    float timeLeft_ = kGameSeconds;
    int score_ = 0;
    int gameCount_ = 0;
    bool lastAnswerRight_ = false;
    int stars_ = 0;
    std::string syllableText_;
    std::string markName_;
    float ox_ = 0.f;
    float oy_ = 0.f;
    bool ended_ = false;
    std::unique_ptr<Practice> latihan_;  // "Latihan" chosen instead of a level

    engine::Sprite* timeBox_ = nullptr;
    engine::Label* timeLabel_ = nullptr;
    engine::Sprite* scoreBox_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::Button* questionPanel_ = nullptr;
    engine::Label* questionLabel_ = nullptr;
    engine::Button* letterPanel_ = nullptr;
    engine::Sprite* letterSprite_ = nullptr;
    std::array<engine::Sprite*, 3> bubbles_{};
    std::array<engine::Button*, 3> answers_{};
    engine::Sprite* feedback_ = nullptr;
    engine::MenuItemImage* backItem_ = nullptr;
    engine::MenuItemImage* soundItem_ = nullptr;
};
