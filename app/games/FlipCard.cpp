/*
 * Shows a two-sided card by scaling widths: a turn narrows the visible side to nothing, then a
 * callback at the halfway point switches flipState_ (0 back, 1 face) and widens the other side.
 * Flip() picks the direction from flipState_, and StartShow() sets autoClose_ so that the opening
 * half chains a hold and a closing turn. The callbacks capture a plain this, so the card must
 * outlive its running actions.
 */
#include "games/FlipCard.h"

#include "engine/action.h"
#include "engine/log.h"

using namespace engine;

FlipCard::FlipCard(const std::string& back, const std::string& face, const std::string& letter)
    : back_(Button::create(back, back, back)), face_(Sprite::create(face)), letter_(Sprite::create(letter)) {
    face_->setScale(0.f, 1.f);
    const Size s = face_->getContentSize();
    letter_->setPosition(s.width / 2, s.height / 2);
    letter_->setScale(0.85f);
    // As a child of the face the letter narrows and widens with it and needs no turn of its own.
    face_->addChild(letter_);
}

void FlipCard::Flip(float duration) {
    const float half = duration / 2;
    // flipState_ changes halfway, in the callback: Flip(1.0f) still has the old value during its
    // first 0.5 s.
    if (flipState_ == 1) {
        face_->runAction(Sequence::create(ScaleTo::create(half, 0.f, scale_),
                                          CallFunc::create([this, half] { Flip1Callback(half); })));
    } else {
        back_->runAction(Sequence::create(ScaleTo::create(half, 0.f, scale_),
                                          CallFunc::create([this, half] { Flip2Callback(half); })));
    }
}

void FlipCard::Flip2Callback(float half) {
    flipState_ = 1;
    back_->setEnabled(false);
    if (!autoClose_) {
        face_->runAction(ScaleTo::create(half, scale_, scale_));
        return;
    }
    // Counted from StartShow(): 0.5 s narrowing the back, 0.5 s widening the face, 3 s hold, 0.5 s
    // narrowing the face. The back is enabled again at 4.5 s and fully wide at 5 s.
    face_->runAction(Sequence::create(ScaleTo::create(half, scale_, scale_), DelayTime::create(3.0f),
                                      CallFunc::create([this] {
                                          // Cleared before the closing turn, or the next ordinary
                                          // turn to the face would close by itself as well.
                                          autoClose_ = false;
                                          Flip(1.0f);
                                      })));
}

void FlipCard::Flip1Callback(float half) {
    flipState_ = 0;
    back_->setEnabled(true);
    back_->runAction(ScaleTo::create(half, scale_, scale_));
}

void FlipCard::StartShow() {
    autoClose_ = true;
    // A tap while the back still narrows would turn the card a second time on top of the preview.
    back_->setEnabled(false);
    Flip(1.0f);
}

void FlipCard::Animate() {
    letter_->runAction(Sequence::create(MoveBy::create(0.5f, {0.f, 20.f}), MoveBy::create(0.5f, {0.f, -20.f})));
}

void FlipCard::AddTo(Node* parent) {
    parent->addChild(back_);
    parent->addChild(face_);
}

void FlipCard::RemoveTo(Node* parent) {
    if (back_->getParent() == parent) parent->removeChild(back_.get(), true);
    if (face_->getParent() == parent) parent->removeChild(face_.get(), true);
}

void FlipCard::setButtonCallBack(Handler handler) {
    log("Cards-%d has SetClick", tag_);
    back_->addClickEventListener([this, handler = std::move(handler)](Node*) { handler(this); });
}

void FlipCard::setPosition(Vec2 p) {
    back_->setPosition(p);
    face_->setPosition(p);
}

void FlipCard::setRotation(float degrees) {
    back_->setRotation(degrees);
    face_->setRotation(degrees);
}

void FlipCard::setScale(float s) {
    back_->setEnabled(true);
    back_->setScale(s);
    face_->setScale(0.f, s);
    // The size that later turns widen back to, so it has to follow the scale set here.
    scale_ = s;
    flipState_ = 0;
}

void FlipCard::SetTextures(const std::string& back, const std::string& face, const std::string& letter) {
    back_->loadTextures(back, back, back);
    face_->setTexture(face);
    letter_->setTexture(letter);
}

void FlipCard::SetEnabled(bool enabled) {
    back_->setEnabled(enabled);
}
