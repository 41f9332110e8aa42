// One memory card of the Ferris wheel: a back that takes the tap and a face
// with a letter, sharing one position and rotation. A card turns by narrowing
// one side to no width and widening the other.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/button.h"
#include "engine/sprite.h"

class FlipCard {
public:
    using Handler = std::function<void(FlipCard*)>;

    FlipCard(const std::string& back, const std::string& face, const std::string& letter);
    FlipCard(const FlipCard&) = delete;
    FlipCard& operator=(const FlipCard&) = delete;

    // Turns the card over (back to face or face to back) in `duration` seconds.
    void Flip(float duration);
    // The second half of a turn that shows the face, and of one that shows the back.
    void Flip2Callback(float half);
    void Flip1Callback(float half);
    // The preview: open, hold 3 s, close. The card takes no tap until it is closed again.
    void StartShow();
    // The letter hops once.
    void Animate();

    void AddTo(engine::Node* parent);
    void RemoveTo(engine::Node* parent);
    void setButtonCallBack(Handler handler);

    void SetTag(int n) { tag_ = n; }
    int GetTag() const { return tag_; }
    int getFlipState() const { return flipState_; }
    float getScale() const { return scale_; }
    void setIndex(int i) { index_ = i; }
    int getIndex() const { return index_; }

    void setPosition(engine::Vec2 p);
    void setRotation(float degrees);
    engine::Vec2 getPosition() const { return back_->getPosition(); }
    // Shows the back, enabled, at scale `s`.
    void setScale(float s);
    void SetTextures(const std::string& back, const std::string& face, const std::string& letter);
    void SetEnabled(bool enabled);

    engine::Button* back() const { return back_.get(); }
    engine::Sprite* face() const { return face_.get(); }
    engine::Sprite* letter() const { return letter_.get(); }

private:
    // Kept alive by the card too, so a detached card's parts never dangle.
    std::shared_ptr<engine::Button> back_;
    std::shared_ptr<engine::Sprite> face_;
    std::shared_ptr<engine::Sprite> letter_;
    int tag_ = 0;
    int flipState_ = 0;
    float scale_ = 1.f;
    bool autoClose_ = false;
    int index_ = -1;
};
