// The song's verse episode: the boy and the girl, the verse lines as a lyric
// sheet highlighted syllable by syllable, and a letter picture popping up at
// every second syllable. Everything is scheduled at creation and runs from
// the moment the layer is attached.
#pragma once

#include <memory>
#include <vector>

#include "engine/layer.h"
#include "engine/sprite.h"
#include "song/SubtitleSheet.h"

class Scene2Zarirur : public engine::Layer {
public:
    static constexpr int kLetters = 14;

    // Reads the subtitle file itself.
    static std::shared_ptr<Scene2Zarirur> create();
    // With the verse lines of a sheet already read.
    static std::shared_ptr<Scene2Zarirur> create(const SubtitleSheet& sheet);

    bool init() override;
    bool initWithSheet(const SubtitleSheet& sheet);

    // Hides the letter shown before and pops letter `index` up over half of `duration`.
    void showHijaiyah(int index, float duration);

    const std::vector<std::shared_ptr<engine::Sprite>>& letters() const { return hijaiyahPictures; }
    engine::Sprite* shown() const { return shownHijaiyah; }

private:
    std::vector<std::shared_ptr<engine::Sprite>> hijaiyahPictures;
    engine::Sprite* shownHijaiyah = nullptr;
};
