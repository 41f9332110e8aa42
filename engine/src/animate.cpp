// Sprite-frame animation. Apart from the other actions so that only code
// that animates frames links the sprite.
#include <algorithm>
#include <cmath>

#include "action_support.h"
#include "engine/action.h"
#include "engine/sprite.h"

namespace engine {

using detail::withDuration;

std::shared_ptr<Animate> Animate::create(std::vector<std::shared_ptr<SpriteFrame>> frames,
                                         float delayPerFrame, unsigned loops, bool restoreOriginalFrame) {
    if (frames.empty() || loops == 0 || !(delayPerFrame >= 0.f)) return nullptr;
    const double total = static_cast<double>(delayPerFrame) * static_cast<double>(frames.size()) * loops;
    auto a = withDuration<Animate>(static_cast<float>(total));
    if (!a) return nullptr;
    a->frames_ = std::move(frames);
    a->delay_ = delayPerFrame;
    a->loops_ = loops;
    a->restore_ = restoreOriginalFrame;
    return a;
}

ActionPtr Animate::clone() const {
    return create(frames_, delay_, loops_, restore_);
}

ActionPtr Animate::reverse() const {
    return create(std::vector<std::shared_ptr<SpriteFrame>>(frames_.rbegin(), frames_.rend()), delay_, loops_,
                  restore_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    lastIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    if (restore_ && original_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(original_);
    }
    original_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const size_t count = frames_.size();
    const size_t shown = count * loops_;
    // Frame k is shown from k * delay on (with slack for float frame times
    // landing a hair before a boundary); the end shows the last frame.
    size_t k = t >= 1.f
                   ? shown - 1
                   : static_cast<size_t>(std::floor(std::max(0.f, t) * static_cast<float>(shown) + 1e-4f));
    k = std::min(k, shown - 1);
    const int index = static_cast<int>(k % count);
    if (index == lastIndex_) return;
    lastIndex_ = index;
    sprite->setSpriteFrame(frames_[static_cast<size_t>(index)]);
}

}  // namespace engine
