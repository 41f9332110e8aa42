// Drag the harakat: a panel of three Arabic words, each with a slot above
// and below; the child drags the six marks from their tiles onto the slot of
// the word each belongs to. +10 per right drop, -2 per wrong one, 90 seconds,
// questions from "data.plist".
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/plist.h"
#include "engine/sprite.h"

class Play4 : public engine::Layer {
public:
    static constexpr float kGameSeconds = 90.f;

    // One usable question of the data file.
    // What a tile and the title panel have room for; longer texts from the file are cut.
    static constexpr size_t kMaxWordLength = 8;
    static constexpr size_t kMaxTitleLength = 32;
    struct Question {
        int number = 0;  // 1-based place in the file's root array; names its voice
        std::string title;
        std::array<std::string, 3> words;
        std::array<int, 3> tags{};
    };
    // The usable questions of a parsed data file, in file order. A root that
    // is not an array gives none; an entry that is not a dictionary, lacks
    // "titleTeks", has fewer than three "listTeks" entries or an entry without
    // "teks" or "tag" is skipped with one log line naming it.
    static std::vector<Question> questionsFrom(const engine::Value& root);
    // The questions of the file at `path` (resource path); none, with a log
    // line, when it is missing or not a property list.
    static std::vector<Question> loadQuestions(const std::string& path);

    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchMoved(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    void onTouchCancelled(engine::Touch& touch) override;
    void update(float dt) override;

    void loadSoal();
    void reloadSoal();
    void soundCallBack();
    void backCallBack();

    // Stars for a final score.
    static int starsForScore(int score);
    // The picture of the mark on option tile `index` (0..5).
    static std::string markPicture(int index);

private:
    void tagSlots();
    void playQuestionVoice();
    void showScore();
    void flyCheckMark(engine::Vec2 drop);
    void leaveForMenu();

    float timeLeft_ = kGameSeconds;
    int score_ = 0;
    int questionIndex_ = -1;
    int questionCount_ = -1;
    bool dragging_ = false;
    int draggedOption_ = -1;
    int placedCount_ = 0;
    engine::Vec2 homePosition_;
    engine::Vec2 dropPosition_;
    float ox_ = 0.f;
    float oy_ = 0.f;
    bool ended_ = false;
    std::vector<Question> questions_;
    std::string titleText_;
    std::vector<std::string> wordTexts_;
    std::vector<int> markTags_;
    std::set<std::string> missingVoices_;

    engine::Label* timeLabel_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::Button* backButton_ = nullptr;
    engine::Button* soundButton_ = nullptr;
    engine::Sprite* answerBox_ = nullptr;
    engine::Sprite* timeBox_ = nullptr;
    engine::Label* titleLabel_ = nullptr;
    std::array<engine::Label*, 3> wordLabels_{};
    std::array<engine::Sprite*, 3> lowerSlots_{};
    std::array<engine::Sprite*, 3> upperSlots_{};
    std::array<engine::Sprite*, 6> options_{};
    std::array<engine::Sprite*, 3> marks_{};
    engine::Sprite* checkMark_ = nullptr;
};
