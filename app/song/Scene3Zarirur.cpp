/*
 * Builds the car ride: a scrolling road of two backgrounds, two looping cars, and two groups of
 * bobbing letter pictures under the lyric lines. initWithSheet schedules all lyric timing up front
 * by adding delays and segment lengths into t, while update moves the road frame by frame,
 * independent of the lyrics. Each line appears, is highlighted segment by segment and is hidden
 * again, and the picture groups cross-fade between lines. With no car lines in the sheet, the road
 * and the bobbing still run.
 */
#include "song/Scene3Zarirur.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/texture_rect_actions.h"
#include "shell/MyHelper.h"
#include "song/SongCommon.h"

using namespace engine;

namespace {

// Design positions of pictures 15 to 21 and, below, 22 to 30; the array sizes must match the loops
// that fill the groups.
constexpr Vec2 kGroup1[7] = {{134, 634}, {330, 605}, {528, 634}, {682, 600}, {855, 632}, {1013, 578}, {1180, 618}};
constexpr Vec2 kGroup2[9] = {{95, 625},  {204, 587}, {345, 616}, {472, 589}, {618, 625},
                             {772, 605}, {923, 643}, {1046, 585}, {1189, 632}};

// Three equal parts: grow to 1.1, hold, shrink back to 1.0. A 0.6 s segment gives 0.2 s to each,
// so the picture is at rest when the segment ends.
FiniteTimeActionPtr popEffect(float duration) {
    const float third = duration / 3.f;
    return Sequence::create(EaseBackOut::create(ScaleTo::create(third, 1.1f)), DelayTime::create(third),
                            EaseBackIn::create(ScaleTo::create(third, 1.0f)));
}

}  // namespace

std::shared_ptr<Scene3Zarirur> Scene3Zarirur::create() { return create(SubtitleSheet::load()); }

std::shared_ptr<Scene3Zarirur> Scene3Zarirur::create(const SubtitleSheet& sheet) {
    auto layer = std::make_shared<Scene3Zarirur>();
    layer->initWithSheet(sheet);
    return layer;
}

bool Scene3Zarirur::init() { return initWithSheet(SubtitleSheet::load()); }

bool Scene3Zarirur::initWithSheet(const SubtitleSheet& sheet) {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    auto bg1 = Sprite::create("lagu/zarirur/bg3.png");
    bg1->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg1);
    background1 = bg1.get();
    auto bg2 = Sprite::create("lagu/zarirur/bg3.png");
    // One picture width to the right of the first, so the two join edge to edge and the road has
    // no gap.
    bg2->setPosition(vs.width / 2 + bg1->getContentSize().width, vs.height / 2);
    addChild(bg2);
    background2 = bg2.get();

    addChild(song::loopingAnimation("lagu/zarirur/boy_car.csb", song::designPoint(880, 105)));
    addChild(song::loopingAnimation("lagu/zarirur/girl_car.csb", song::designPoint(400, 105)));

    auto bobbing = [this](int n, Vec2 at, bool shown) {
        auto s = Sprite::create("lagu/zarirur/" + MyHelper::ToString(n) + ".png");
        s->setPosition(song::designPoint(at.x, at.y));
        // Up 10 and down 10 cancel out, so the picture does not drift however long it repeats.
        s->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.f, {0.f, 10.f}), MoveBy::create(1.f, {0.f, -10.f}))));
        // Hidden through opacity, not visibility, so that the FadeIn below can bring the picture
        // in.
        if (!shown) s->setOpacity(0);
        addChild(s);
        return s;
    };
    for (int i = 0; i < 7; ++i) pictureGroup1.push_back(bobbing(15 + i, kGroup1[i], true));
    for (int i = 0; i < 9; ++i) pictureGroup2.push_back(bobbing(22 + i, kGroup2[i], false));

    scheduleUpdate();

    float t = 0.f;
    // Takes at most kCarLines lines, even if the sheet holds more.
    const size_t lines = std::min(sheet.car.size(), SubtitleSheet::kCarLines);
    for (size_t i = 0; i < lines; ++i) {
        const SubtitleLine& line = sheet.car[i];
        const float d = line.delay;
        const Vec2 centre = song::designPoint(640, 730);
        auto plain = song::plainLine(line.image1, centre);
        plain->setVisible(false);
        addChild(plain);
        auto highlight = song::highlightLine(line.image2, centre);
        highlight->setVisible(false);
        addChild(highlight);

        const auto& pictures = group(static_cast<int>(i));
        // The line's delay covers the change of pictures: with t 10 and d 2, the old group fades
        // out from 10 to 11 s and the new one fades in from 11 to 12 s, when the highlight starts.
        // The first line has no group before it and skips this.
        if (i >= 1) {
            for (const auto& p : group(static_cast<int>(i) - 1))
                p->runAction(Sequence::create(DelayTime::create(t), FadeOut::create(d / 2)));
            for (const auto& p : pictures)
                p->runAction(Sequence::create(DelayTime::create(t + d / 2), FadeIn::create(d / 2)));
        }

        Sprite* plainPtr = plain.get();
        Sprite* highlightPtr = highlight.get();
        // The plain line shows at once as a lead-in and the highlight only d seconds later. One
        // sequence on the highlight sprite drives both, so they cannot drift apart.
        std::vector<FiniteTimeActionPtr> steps{DelayTime::create(t),
                                               CallFunc::create([this, plainPtr] { muncul(plainPtr); }),
                                               DelayTime::create(d),
                                               CallFunc::create([this, highlightPtr] { muncul(highlightPtr); })};
        // From here t is the start of the first segment, matching the two delays already in steps.
        t += d;
        size_t j = 0;
        for (size_t k = 0; k < line.waktu.size(); ++k) {
            const SubtitleSegment& seg = line.waktu[k];
            // Segments 0, 2, 4 pop pictures 0, 1, 2. Once the group runs out, later segments only
            // move the highlight.
            if (k % 2 == 0 && j < pictures.size()) {
                pictures[j]->runAction(Sequence::create(DelayTime::create(t), popEffect(seg.lama)));
                ++j;
            }
            steps.push_back(TextureRectangleBy::create(seg.lama, 0.f, 0.f, seg.panjang, 0.f));
            t += seg.lama;
        }
        // Both sprites go when the last segment ends, which clears the place for the next line,
        // drawn at the same centre.
        steps.push_back(CallFunc::create([this, plainPtr] { hilang(plainPtr); }));
        steps.push_back(CallFunc::create([this, highlightPtr] { hilang(highlightPtr); }));
        highlight->runAction(Sequence::create(std::move(steps)));
    }
    return true;
}

void Scene3Zarirur::update(float dt) {
    // Scaled by dt, so the speed does not depend on the frame rate.
    const float shift = kScrollSpeed * dt;
    background1->setPositionX(background1->getPositionX() - shift);
    background2->setPositionX(background2->getPositionX() - shift);
    const float w1 = background1->getContentSize().width;
    const float w2 = background2->getContentSize().width;
    // A background whose right edge has passed x 0 moves behind the other. With width 1280, one at
    // -641 has its edge at -1 and, with the other at 639, jumps to 1919. Placing it relative to
    // its partner, not at a fixed x, keeps the seam closed whatever the overshoot.
    if (background1->getPositionX() + w1 / 2 < 0) background1->setPositionX(background2->getPositionX() + w1);
    if (background2->getPositionX() + w2 / 2 < 0) background2->setPositionX(background1->getPositionX() + w2);
}

void Scene3Zarirur::muncul(Sprite* sprite) { sprite->setVisible(true); }
void Scene3Zarirur::hilang(Sprite* sprite) { sprite->setVisible(false); }

void Scene3Zarirur::pop(Sprite* sprite, float duration) { sprite->runAction(popEffect(duration)); }
