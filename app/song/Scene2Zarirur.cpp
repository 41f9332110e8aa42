/*
 * Lays out the verse and schedules its whole timeline in one pass at creation. A running time t is
 * carried through the lines and their segments, and each action starts with a delay of the t
 * reached so far, so no line waits on another at run time. Letter pop-ups run on the layer and
 * call showHijaiyah; the highlight growth runs on each line's own sprite.
 */
#include "song/Scene2Zarirur.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/texture_rect_actions.h"
#include "shell/MyHelper.h"
#include "song/SongCommon.h"

using namespace engine;

std::shared_ptr<Scene2Zarirur> Scene2Zarirur::create() { return create(SubtitleSheet::load()); }

std::shared_ptr<Scene2Zarirur> Scene2Zarirur::create(const SubtitleSheet& sheet) {
    auto layer = std::make_shared<Scene2Zarirur>();
    layer->initWithSheet(sheet);
    return layer;
}

bool Scene2Zarirur::init() { return initWithSheet(SubtitleSheet::load()); }

bool Scene2Zarirur::initWithSheet(const SubtitleSheet& sheet) {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    auto bg = Sprite::create("lagu/zarirur/bg2.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);
    addChild(song::loopingAnimation("lagu/zarirur/boy.csb", song::designPoint(330, 176)));
    addChild(song::loopingAnimation("lagu/zarirur/girl.csb", song::designPoint(663, 176)));

    // The letters share one spot and start hidden at scale 0, ready for showHijaiyah to pop one at
    // a time.
    for (int n = 1; n <= kLetters; ++n) {
        auto letter = Sprite::create("lagu/zarirur/" + MyHelper::ToString(n) + ".png");
        letter->setPosition(song::designPoint(1083, 501));
        letter->setVisible(false);
        letter->setScale(0.f);
        addChild(letter);
        hijaiyahPictures.push_back(letter);
    }

    float t = 0.f;
    int j = 0;
    for (size_t g = 0; g < sheet.verse.size(); ++g) {
        const SubtitleLine& line = sheet.verse[g];
        // Lines stack downwards 60 points apart: y 730, 670, 610 and so on.
        const Vec2 centre = song::designPoint(640, 730 - 60.f * static_cast<float>(g));
        addChild(song::plainLine(line.image1, centre));
        auto highlight = song::highlightLine(line.image2, centre);
        addChild(highlight);

        // With a delay of 1 s and two 0.5 s segments per line, the first highlight starts at 1 s
        // and the second at 3 s.
        t += line.delay;
        std::vector<FiniteTimeActionPtr> steps{DelayTime::create(t)};
        for (size_t k = 0; k < line.waktu.size(); ++k) {
            const SubtitleSegment& seg = line.waktu[k];
            // Segments 0, 2, 4 of a line bring up a letter. j is not reset between lines, so the
            // letters run on through the verse and stop after kLetters.
            if (k % 2 == 0 && j < kLetters) {
                const int index = j++;
                // Copied into the callback, because the sheet may be a temporary that is gone when
                // the callback runs.
                const float lama = seg.lama;
                runAction(Sequence::create(DelayTime::create(t),
                                           CallFunc::create([this, index, lama] { showHijaiyah(index, lama); })));
            }
            steps.push_back(TextureRectangleBy::create(seg.lama, 0.f, 0.f, seg.panjang, 0.f));
            t += seg.lama;
        }
        highlight->runAction(Sequence::create(std::move(steps)));
    }
    return true;
}

void Scene2Zarirur::showHijaiyah(int index, float duration) {
    if (index < 0 || index >= static_cast<int>(hijaiyahPictures.size())) return;
    // The earlier letter's pop has to be stopped before the reset, or its ScaleTo could go on
    // growing it from 0. The same steps let one letter be shown twice running.
    if (shownHijaiyah) {
        shownHijaiyah->stopAllActions();
        shownHijaiyah->setVisible(false);
        shownHijaiyah->setScale(0.f);
    }
    Sprite* letter = hijaiyahPictures[static_cast<size_t>(index)].get();
    letter->setVisible(true);
    // Growing takes half the segment, so a 0.8 s segment leaves the letter at full size for the
    // last 0.4 s.
    letter->runAction(EaseBackOut::create(ScaleTo::create(duration * 0.5f, 1.0f)));
    shownHijaiyah = letter;
}
