// The parental gate in front of the settings and of every link out of the
// app from a child's screen. Its instruction is in words only ("Tekan angka
// tiga sebanyak empat kali": digit d 1..3, count c 3..5, drawn anew each
// visit and after each failed try) over three buttons that look alike but
// for their digits, which change places after every tap. The gate opens
// when the c-th right tap is followed by a short quiet moment; a wrong digit,
// or one tap too many, is a failed try, after which the gate waits a little
// longer each time (the wait outlives the visit, so leaving does not skip it).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/layer.h"
#include "shell/ScreenTable.h"

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

class Verifikasi : public engine::Layer {
public:
    // Quiet time after the c-th right tap before the gate opens.
    static constexpr float kSettle = 1.0f;
    // Wait after the n-th failed try in a row (the last one for every later try).
    static constexpr std::array<int, 6> kWaits = {3, 6, 12, 24, 48, 60};
    // Failed tries older than this are forgiven.
    static constexpr double kForgetAfter = 600.0;

    // The gate in front of the settings; back leads to the main menu.
    static std::shared_ptr<engine::Scene> createScene();
    // The gate in front of a link out of the app: once passed, `pass` runs (it
    // opens the link and replaces the scene); back leads to `back`'s screen.
    static std::shared_ptr<engine::Scene> createSceneFor(std::function<void()> pass, ScreenFactory back);
    // From a child's screen: the tap sound, then a 0.5 s fade to the gate of
    // `pass`. Ignored while the one-tap gate is closed, which it then closes.
    static void openBehindGate(std::function<void()> pass, ScreenFactory back);
    // The same for a link that leaves the app: once the gate is passed the
    // link opens and `back`'s screen comes again, with a 0.5 s fade.
    static void openLinkBehindGate(std::function<void()> link, ScreenFactory back);
    // A fresh process: no failed tries remembered (tests).
    static void forgetTries();

    Verifikasi() = default;
    Verifikasi(std::function<void()> pass, ScreenFactory back) : pass_(std::move(pass)), back_(back) {}

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(engine::Touch& touch) override;

    void CheckCallBack(int digit);
    void backClick();

    enum class State { Counting, Settling, Waiting, Opening, Leaving };
    State state() const { return state_; }
    int targetDigit() const { return digit_; }
    int requiredCount() const { return count_; }
    int streak() const { return streak_; }
    // Whole seconds left of the wait (0 when not waiting).
    int secondsLeft() const;
    // The instruction as shown.
    std::string instruction() const;
    // The digit shown on the button at place 0..2.
    int digitAt(int place) const { return places_[static_cast<size_t>(place)]; }

private:
    void drawInstruction();
    void shufflePlaces();
    void showPlaces();
    void failTry();
    void startWaiting();
    void tickWait();
    void endWaiting();
    void setButtonsActive(bool active);
    void open();

    std::function<void()> pass_;
    ScreenFactory back_ = nullptr;
    State state_ = State::Counting;
    int digit_ = 1;
    int count_ = 1;
    int streak_ = 0;
    std::array<int, 3> places_{1, 2, 3};  // digit shown at each place
    engine::Size visibleSize_;
    engine::Vec2 designOffset_;
    engine::Sprite* title_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Label* text_ = nullptr;
    engine::Label* hint_ = nullptr;
    std::array<engine::Button*, 3> buttons_{};  // by place
    engine::Button* backButton_ = nullptr;
};
