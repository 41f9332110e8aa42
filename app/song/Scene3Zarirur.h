// The song's car ride: an endlessly scrolling road, the boy and the girl
// driving, two rows of bobbing pictures that pop with the syllables, and the
// car-ride lines shown one at a time and highlighted syllable by syllable.
// Everything is scheduled at creation and runs from attachment.
#pragma once

#include <memory>
#include <vector>

#include "engine/layer.h"
#include "engine/sprite.h"
#include "song/SubtitleSheet.h"

class Scene3Zarirur : public engine::Layer {
public:
    static constexpr float kScrollSpeed = 100.f;  // points per second

    static std::shared_ptr<Scene3Zarirur> create();
    static std::shared_ptr<Scene3Zarirur> create(const SubtitleSheet& sheet);

    bool init() override;
    bool initWithSheet(const SubtitleSheet& sheet);
    void update(float dt) override;

    void muncul(engine::Sprite* sprite);
    void hilang(engine::Sprite* sprite);
    // Grows to 1.1, holds and shrinks back, a third of `duration` each.
    void pop(engine::Sprite* sprite, float duration);

    engine::Sprite* firstBackground() const { return background1; }
    engine::Sprite* secondBackground() const { return background2; }
    const std::vector<std::shared_ptr<engine::Sprite>>& group(int line) const {
        return line == 0 ? pictureGroup1 : pictureGroup2;
    }

private:
    engine::Sprite* background1 = nullptr;
    engine::Sprite* background2 = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> pictureGroup1;
    std::vector<std::shared_ptr<engine::Sprite>> pictureGroup2;
};
