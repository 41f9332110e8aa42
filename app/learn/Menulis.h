// Writing the letters: one big letter to trace with a finger, stroke by
// stroke, over faint guides with a start dot and an arrow for the stroke to
// draw next. The ink fills in behind the finger; there is no failure, only a
// little hand showing the way after a few seconds without progress. A letter
// written plays its voice with praise and a star, is remembered, and the next
// letter is offered. Arrows and a picker of all 28 letters (a star on each
// one the chosen child has written) move between letters; back returns to where the child came
// from.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/layer.h"
#include "learn/TraceJudge.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

class Menulis : public engine::Layer {
public:
    using SceneMaker = std::shared_ptr<engine::Scene> (*)();
    // `letter` 1..28; back leads to the scene `back` makes (the learning menu by default).
    static std::shared_ptr<engine::Scene> createScene(int letter = 1, SceneMaker back = nullptr);
    Menulis(int letter, SceneMaker back);

    bool init() override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchMoved(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    void onTouchCancelled(engine::Touch& touch) override;
    void onKeyReleased(engine::KeyCode code) override;

    void GoBack();
    void NextLetter();
    void PrevLetter();
    void ChooseLetter(int letter);

    int currentLetter() const { return letter_; }
    const learn::TraceJudge* judge() const { return judge_ ? &*judge_ : nullptr; }
    // Where a point of the letter box (its own points, y up) is on the screen.
    engine::Vec2 boxToScene(engine::Vec2 p) const;

    // The letters the chosen child has written here (1..28).
    static std::set<int> writtenLetters();

private:
    void showLetter(int letter);
    // Ink, guides, sounds and the hint after the judge saw the finger.
    void afterInput(size_t strokeBefore, float filledBefore);
    void drawInk();
    void showGuides();
    void showCue();
    void wait();
    void showHint();
    void lettersDone();
    void markPicker();
    engine::Vec2 toBox(engine::Vec2 scenePoint) const;

    int letter_;
    SceneMaker back_;
    learn::TraceSheet sheet_;
    std::optional<learn::TraceJudge> judge_;
    bool leaving_ = false;
    bool written_ = false;

    engine::Sprite* letterSprite_ = nullptr;
    engine::Node* ink_ = nullptr;     // the ink discs, per stroke
    engine::Node* guides_ = nullptr;  // faint dots of the strokes still to draw
    engine::Node* cue_ = nullptr;     // start dot and arrow of the next stroke
    engine::Node* chain_ = nullptr;   // the praise steps, cut when the letter changes
    engine::Sprite* hand_ = nullptr;
    engine::Sprite* done_ = nullptr;  // the letter in ink, over the discs once written
    engine::Label* name_ = nullptr;
    engine::MenuItemImage* backItem_ = nullptr;
    engine::MenuItemImage* next_ = nullptr;
    std::vector<engine::MenuItemImage*> picker_;
    engine::Sprite* pick_ = nullptr;
    std::vector<engine::Sprite*> stars_;

    size_t inkStroke_ = 0;  // the stroke whose ink is being laid
    float inked_ = 0;       // how far along it the ink reaches
};
