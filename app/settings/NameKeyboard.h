// A keyboard drawn on the screen for typing a name where there is no
// hardware keyboard (a phone, a tablet): digits, the letters, an apostrophe
// and a hyphen (Ma'ruf, Abdul-Rahman), space, backspace, "Selesai" and
// "Batal", over a dimmed screen that waits below it. Each word of the name
// starts with a capital, and the keys show the case they will type. The
// name as it was is shown chosen: the first letter typed replaces it,
// backspace clears it, a tap on the field keeps it to go on typing. A
// hardware keyboard types too, through keyReleased (enter is "Selesai",
// back is "Batal").
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/layer.h"

namespace engine {
class Button;
class DrawNode;
class Label;
class Node;
}  // namespace engine

class NameKeyboard : public engine::LayerColor {
public:
    // Code points; a name this long still fits the name pills at their size.
    static constexpr size_t kLongest = 16;

    struct Definition {
        std::string title;        // says whose name it is ("Nama anak", "Direkam oleh")
        std::string name;         // the name as it is now
        bool mayBeEmpty = false;  // else "Selesai" on an empty name asks for one and stays
        std::function<void(const std::string& name)> onDone;  // trailing spaces taken off
        std::function<void()> onCancel;
    };

    static std::shared_ptr<NameKeyboard> create(Definition def);
    bool init(Definition def);
    using engine::LayerColor::init;

    // Every touch stops here while it is open: the screen below waits.
    bool onTouchBegan(engine::Touch& touch) override;
    // A key of a hardware keyboard, from the screen that shows this one.
    void keyReleased(engine::KeyCode code);

    void typeClicked(char c);
    void backspaceClicked();
    void fieldClicked();
    void selesaiClicked();
    void batalClicked();

    const std::string& typedText() const { return text_; }
    // The name as it was, still chosen whole.
    bool isChosen() const { return chosen_; }
    bool isOpen() const { return open_; }
    // Taps are taken once it has come in (a moment after it opens).
    bool isReady() const { return ready_; }

private:
    bool fits(char c) const;
    void refresh();
    void close();

    Definition def_;
    std::string text_;
    bool chosen_ = false;
    bool open_ = true;
    bool ready_ = false;  // taps wait until it has come in
    engine::Node* field_ = nullptr;
    engine::Label* typed_ = nullptr;
    engine::Label* count_ = nullptr;
    engine::DrawNode* mark_ = nullptr;   // the highlight behind a chosen name
    engine::Node* caret_ = nullptr;
    std::map<char, engine::Button*> keys_;  // every key that types, by what it types
};
