// Sprites and nine-slice panels: sizes from pictures, texture rectangles
// that the content size follows, flips, frames, missing pictures, and what
// reaches the renderer.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/density.h"
#include "engine/engine.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "widget_support.h"

using namespace engine;
using lmtest::DrawCall;
using lmtest::drawCalls;
using test::Harness;

namespace {

constexpr const char* kRed = "widgets/red40x20.png";
constexpr const char* kPanel = "widgets/panel90x60.png";

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

}  // namespace

TEST(Sprite, TakesThePictureSizeAndIsCentredOnItsPosition) {
    Harness h;
    auto s = Sprite::create(kRed);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(s->picturePath(), kRed);
    s->setPosition(100, 50);
    expectRect(s->getBoundingBox(), 80, 40, 40, 20);
}

TEST(Sprite, ContentSizeFollowsTheTextureRectangle) {
    Harness h;
    struct Case {
        Rect rect;
        Size content;
    } cases[] = {
        {{0, 0, 20, 20}, {20, 20}},     // left half
        {{10, 5, 0, 10}, {0, 10}},      // nothing of it yet (a wipe's start)
        {{0, 0, 80, 40}, {80, 40}},     // larger than the picture
        {{0, 0, -15, 20}, {0, 20}},     // negative width shows nothing but is kept
    };
    for (const auto& c : cases) {
        auto s = Sprite::create(kRed);
        s->setTextureRect(c.rect);
        EXPECT_EQ(s->getContentSize(), c.content);
        EXPECT_EQ(s->getTextureRect(), c.rect) << "the rectangle is kept as given";
    }
}

TEST(Sprite, AWipeAnchoredAtTheLeftGrowsToTheRight) {
    Harness h;
    auto s = Sprite::create(kRed);
    s->setAnchorPoint({0.f, 0.5f});
    s->setPosition(100, 100);
    s->setTextureRect({0, 0, 0, 20});
    expectRect(s->getBoundingBox(), 100, 90, 0, 20);
    s->setTextureRect({0, 0, 20, 20});
    expectRect(s->getBoundingBox(), 100, 90, 20, 20);
    auto calls = drawCalls(*s);
    ASSERT_EQ(calls.size(), 1u);
    expectRect(calls[0].src, 0, 0, 20, 20);
    expectRect(calls[0].pixelBounds(), 100, 90, 20, 20);
}

TEST(Sprite, DrawsOnlyThePartOfItsRectangleThatLiesOnThePicture) {
    Harness h;
    // A 60 x 20 cut centred on a 40 x 20 picture: the picture stays at the
    // middle of the content, 10 points in from each side.
    auto s = Sprite::create(kRed);
    s->setAnchorPoint({0.f, 0.f});
    s->setTextureRect({-10, 0, 60, 20});
    ASSERT_EQ(s->getContentSize(), Size(60, 20));
    auto calls = drawCalls(*s);
    ASSERT_EQ(calls.size(), 1u);
    expectRect(calls[0].src, 0, 0, 40, 20);
    expectRect(calls[0].pixelBounds(), 10, 0, 40, 20);

    // Rows: the rectangle's top is the picture's top, so a cut hanging below
    // the picture leaves its lower part empty.
    s->setTextureRect({0, 10, 40, 20});
    calls = drawCalls(*s);
    ASSERT_EQ(calls.size(), 1u);
    expectRect(calls[0].src, 0, 10, 40, 10);
    expectRect(calls[0].pixelBounds(), 0, 10, 40, 10);

    s->setTextureRect({0, 0, 0, 20});
    EXPECT_TRUE(drawCalls(*s).empty());
    s->setTextureRect({50, 0, 10, 20});  // wholly off the picture
    EXPECT_TRUE(drawCalls(*s).empty());
}

TEST(Sprite, FlipsMirrorThePictureButKeepItsPlace) {
    Harness h;
    auto s = Sprite::create(kRed);
    s->setPosition(100, 100);
    for (int flip = 0; flip < 4; ++flip) {
        const bool fx = flip & 1, fy = flip & 2;
        s->setFlippedX(fx);
        s->setFlippedY(fy);
        EXPECT_EQ(s->isFlippedX(), fx);
        EXPECT_EQ(s->isFlippedY(), fy);
        auto calls = drawCalls(*s);
        ASSERT_EQ(calls.size(), 1u);
        expectRect(calls[0].pixelBounds(), 80, 90, 40, 20);
        EXPECT_EQ(calls[0].mirrored(), fx != fy) << "flip " << flip;
        // The picture's left edge lands on the right when flipped in x.
        EXPECT_NEAR(calls[0].bottomLeft().x, fx ? 120.f : 80.f, 1e-3f);
        EXPECT_NEAR(calls[0].bottomLeft().y, fy ? 110.f : 90.f, 1e-3f);
    }
    EXPECT_EQ(s->getBoundingBox(), Rect(80, 90, 40, 20));
}

TEST(Sprite, DrawsWithItsDisplayedColourAndOpacity) {
    Harness h;
    auto parent = Node::create();
    parent->setOpacity(128);
    auto s = Sprite::create(kRed);
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    s->setBlendMode(BlendMode::Additive);
    parent->addChild(s);
    auto calls = drawCalls(*parent);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].color, Color4B(255, 0, 0, 64));
    EXPECT_EQ(calls[0].blend, BlendMode::Additive);
    EXPECT_TRUE(lmtest::contains(calls[0].texture, kRed));

    parent->setOpacity(0);
    EXPECT_TRUE(drawCalls(*parent).empty());
}

TEST(Sprite, AMissingPictureGivesAnEmptySpriteAndOneWarning) {
    Harness h;
    auto s = Sprite::create("widgets/nothing_here.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_FALSE(s->getTexture());
    EXPECT_FALSE(s->getSpriteFrame());
    EXPECT_TRUE(drawCalls(*s).empty());
    auto again = Sprite::create("widgets/nothing_here.png");
    again->setTextureRect({0, 0, 10, 10});
    EXPECT_TRUE(drawCalls(*again).empty());
    const auto w = lmtest::warnings(h);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(lmtest::contains(w[0], "widgets/nothing_here.png"));

    // Changing a shown picture to a missing one empties the sprite.
    auto shown = Sprite::create(kRed);
    shown->setTexture("widgets/nothing_here.png");
    EXPECT_EQ(shown->getContentSize(), Size(0, 0));
    EXPECT_TRUE(drawCalls(*shown).empty());
}

TEST(Sprite, ANewPictureIsShownWholeWithItsOwnSize) {
    Harness h;
    auto s = Sprite::create(kRed);
    s->setTextureRect({0, 0, 10, 10});
    s->setTexture(kPanel);
    EXPECT_EQ(s->getContentSize(), Size(90, 60));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 90, 60));
    EXPECT_EQ(s->picturePath(), kPanel);
}

TEST(Sprite, FramesShowTheirRectangleOfTheSheetAndComeBackForRestoring) {
    Harness h;
    auto& frames = Engine::get().spriteFrames();
    auto sheet = Engine::get().textures().addImage("widgets/sheet64x32.png");
    ASSERT_TRUE(sheet);
    frames.addSpriteFrame(std::make_shared<SpriteFrame>(SpriteFrame{sheet, {32, 0, 32, 16}, "line_a"}), "line_a");
    frames.addSpriteFrame(std::make_shared<SpriteFrame>(SpriteFrame{sheet, {0, 16, 20, 16}, "line_b"}), "line_b");

    auto s = Sprite::createWithSpriteFrameName("line_a");
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    EXPECT_EQ(s->getTextureRect(), Rect(32, 0, 32, 16)) << "sheet pixels, as texture rectangle actions need";
    EXPECT_EQ(s->picturePath(), "line_a");
    auto calls = drawCalls(*s);
    ASSERT_EQ(calls.size(), 1u);
    expectRect(calls[0].src, 32, 0, 32, 16);

    // What a frame animation keeps to restore, and restores.
    auto original = s->getSpriteFrame();
    s->setSpriteFrame("line_b");
    EXPECT_EQ(s->getContentSize(), Size(20, 16));
    EXPECT_EQ(s->picturePath(), "line_b");
    s->setSpriteFrame(original);
    EXPECT_EQ(s->getTextureRect(), Rect(32, 0, 32, 16));

    // A sprite made from a file hands out a frame of its whole picture.
    auto fromFile = Sprite::create(kRed);
    auto whole = fromFile->getSpriteFrame();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect, Rect(0, 0, 40, 20));
    fromFile->setSpriteFrame("line_b");
    fromFile->setSpriteFrame(whole);
    EXPECT_EQ(fromFile->getContentSize(), Size(40, 20));

    // An unknown frame name: an empty sprite, and a null frame changes nothing.
    auto unknown = Sprite::createWithSpriteFrameName("no_such_frame");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getContentSize(), Size(0, 0));
    s->setSpriteFrame(SpriteFramePtr{});
    EXPECT_EQ(s->getTextureRect(), Rect(32, 0, 32, 16));
}

// --- nine-slice

TEST(Scale9Sprite, CornersKeepTheirSizeWhileTheMiddleStretches) {
    Harness h;
    auto p = Scale9Sprite::create(kPanel);  // 90 x 60: default caps 30 x 20
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getContentSize(), Size(90, 60));
    EXPECT_EQ(p->getCapInsets(), Rect(30, 20, 30, 20));
    p->setAnchorPoint({0.f, 0.f});
    p->setPreferredSize({300, 200});
    auto calls = drawCalls(*p);
    ASSERT_EQ(calls.size(), 9u);
    float area = 0.f;
    for (const auto& c : calls) area += c.local.width * c.local.height;
    EXPECT_NEAR(area, 300.f * 200.f, 1e-2f) << "the pieces cover the panel once";
    // Top-left corner: the picture's top-left 30 x 20, unstretched, at the top-left.
    const DrawCall* topLeft = nullptr;
    const DrawCall* middle = nullptr;
    for (const auto& c : calls) {
        if (c.src == Rect(0, 0, 30, 20)) topLeft = &c;
        if (c.src == Rect(30, 20, 30, 20)) middle = &c;
    }
    ASSERT_TRUE(topLeft && middle);
    expectRect(topLeft->pixelBounds(), 0, 180, 30, 20);
    expectRect(middle->pixelBounds(), 30, 20, 240, 160);
}

TEST(Scale9Sprite, CapsShrinkInProportionWhenThePanelIsSmallerThanThem) {
    Harness h;
    auto p = Scale9Sprite::create(kPanel, Rect(20, 10, 50, 40));  // caps 20 / 20 wide, 10 / 10 high
    p->setAnchorPoint({0.f, 0.f});
    p->setContentSize({20, 60});
    float width = 0.f;
    for (const auto& c : drawCalls(*p))
        if (c.pixelBounds().minY() < 1e-3f) width += c.local.width;  // bottom row
    EXPECT_NEAR(width, 20.f, 1e-3f);
}

TEST(Scale9Sprite, ADropdownHangsFromItsTopEdgeAndFoldsIntoIt) {
    Harness h;
    auto p = Scale9Sprite::create(kPanel);
    p->setAnchorPoint({0.5f, 1.f});
    p->setPosition(500, 700);
    p->setContentSize({123, 320});
    expectRect(p->getBoundingBox(), 438.5f, 380, 123, 320);
    p->setScale(1.f, 0.f);
    EXPECT_NEAR(p->getBoundingBox().size.height, 0.f, 1e-3f);
    EXPECT_NEAR(p->getBoundingBox().maxY(), 700.f, 1e-3f) << "it folds up into its top edge";
}

TEST(Scale9Sprite, AMissingPictureGivesAnEmptyPanel) {
    Harness h;
    auto p = Scale9Sprite::create("widgets/no_panel.png");
    ASSERT_TRUE(p);
    p->setContentSize({100, 100});
    EXPECT_TRUE(drawCalls(*p).empty());
    EXPECT_EQ(lmtest::warnings(h).size(), 1u);
}

// An opaque picture shown as it is goes to the renderer unblended; tinted,
// faded (by itself or by a parent) or with a blend of its own it keeps it.
TEST(Sprite, AnOpaquePictureIsDrawnUnblendedOnlyWhileShownAsItIs) {
    Harness h;
    auto opaque = std::make_shared<Texture>(40, 20, "opaque");
    opaque->setOpaque(true);
    auto translucent = std::make_shared<Texture>(40, 20, "translucent");
    struct Case {
        const char* name;
        TexturePtr texture;
        uint8_t parentOpacity, opacity;
        Color3B color;
        BlendMode own;
        BlendMode drawn;
    } cases[] = {
        {"opaque, as it is", opaque, 255, 255, Color3B::WHITE, BlendMode::Alpha, BlendMode::Opaque},
        {"opaque, faded to half", opaque, 255, 128, Color3B::WHITE, BlendMode::Alpha, BlendMode::Alpha},
        {"opaque, parent faded", opaque, 254, 255, Color3B::WHITE, BlendMode::Alpha, BlendMode::Alpha},
        {"opaque, tinted", opaque, 255, 255, Color3B{255, 255, 0}, BlendMode::Alpha, BlendMode::Alpha},
        {"opaque, additive", opaque, 255, 255, Color3B::WHITE, BlendMode::Additive, BlendMode::Additive},
        {"has translucent pixels", translucent, 255, 255, Color3B::WHITE, BlendMode::Alpha, BlendMode::Alpha},
    };
    for (const Case& c : cases) {
        auto parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        auto s = Sprite::createWithTexture(c.texture);
        s->setOpacity(c.opacity);
        s->setColor(c.color);
        s->setBlendMode(c.own);
        parent->addChild(s);
        auto calls = drawCalls(*parent);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].blend, c.drawn) << c.name;
    }
}

TEST(Density, TheVariantClosestToOnePixelAScreenPixelIsChosen) {
    const std::vector<int> all{2, 3, 4};
    const struct {
        float pixelsPerPoint;
        std::vector<int> available;
        int chosen;
    } cases[] = {
        {1.0f, all, 1},  {1.2f, all, 1},  {1.28f, all, 2}, {1.5f, all, 2}, {2.81f, all, 3},
        {3.4f, all, 3},  {3.7f, all, 4},  {8.0f, all, 4},  {0.5f, all, 1}, {2.81f, {2}, 2},
        {1.2f, {2}, 1},  {3.0f, {}, 1},   {0.0f, all, 1},  {2.6f, {4}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDensity(c.pixelsPerPoint, c.available), c.chosen) << c.pixelsPerPoint;
    EXPECT_EQ(densityVariantPath("gameplay/hijaiyah/3.png", 2), "gameplay/hijaiyah/3@2x.png");
    EXPECT_EQ(densityVariantPath("a.b/c", 3), "a.b/c@3x");
    EXPECT_EQ(densityVariantPath("x.png", 1), "x.png");
}

TEST(Density, AnEnlargedPictureIsDrawnFromItsDenserVariantAtTheSameSizeInPoints) {
    Harness h;
    auto parent = Node::create();
    auto s = Sprite::create(kRed);  // widgets/red40x20@2x.png is its 80 x 40 variant
    s->setAnchorPoint({0.f, 0.f});
    parent->addChild(s);
    for (float scale : {1.0f, 2.0f}) {
        s->setScale(scale);
        auto calls = drawCalls(*s);
        ASSERT_EQ(calls.size(), 1u);
        const bool dense = calls[0].texture.find("red40x20@2x.png") != std::string::npos;
        EXPECT_EQ(dense, scale > 1.5f) << calls[0].texture;
        expectRect(calls[0].src, 0, 0, dense ? 80 : 40, dense ? 40 : 20);
        expectRect(calls[0].pixelBounds(), 0, 0, 40 * scale, 20 * scale);
        EXPECT_EQ(s->getContentSize(), Size(40, 20));
    }
    // A cut of the picture takes the same cut of the variant.
    s->setTextureRect({10, 5, 20, 10});
    auto calls = drawCalls(*s);
    ASSERT_EQ(calls.size(), 1u);
    expectRect(calls[0].src, 20, 10, 40, 20);
    expectRect(calls[0].pixelBounds(), 0, 0, 40, 20);
}

namespace {

// Bit for bit: == would take -0 for +0.
bool sameBits(const AffineTransform& x, const AffineTransform& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

// Taps, dumps and the pinned tour trace read these floats: a draw must be
// the frame's transform times each ancestor's own, from the root down, and
// then the picture's corner, whatever the drawing path keeps between frames.
TEST(Sprite, DrawsWithExactlyTheProductOfItsAncestorsTransformsFromTheRootDown) {
    Harness h;
    auto sheet = std::make_shared<Texture>(64, 48, "sheet");
    auto root = Node::create();
    root->setPosition(13.3f, -7.1f);
    root->setScale(1.37f, 0.83f);
    root->setRotation(17.9f);
    auto middle = Node::create();
    middle->setContentSize({31.f, 17.f});
    middle->setAnchorPoint({0.3f, 0.7f});
    middle->setPosition(101.7f, 55.3f);
    middle->setRotation(-33.3f);
    auto whole = Sprite::createWithTexture(sheet);
    whole->setPosition(9.9f, 3.1f);
    whole->setRotation(211.7f);
    whole->setScale(0.77f);
    // Hangs over the picture's edge: drawn from a corner away from the origin.
    auto trimmed = Sprite::createWithTexture(sheet, Rect{-5.f, 10.f, 30.f, 20.f});
    trimmed->setPosition(-4.4f, 12.6f);
    root->addChild(middle);
    middle->addChild(whole);
    middle->addChild(trimmed);
    const AffineTransform frame{1.7f, 0.f, 0.f, -1.7f, 0.f, 768.f};

    for (int round = 0; round < 3; ++round) {
        lmtest::RecordingRenderer r;
        root->visit(DrawContext{r, frame, 255, Color3B::WHITE});
        ASSERT_EQ(r.calls.size(), 2u);
        const AffineTransform toMiddle =
            frame * root->getNodeToParentTransform() * middle->getNodeToParentTransform();
        EXPECT_TRUE(sameBits(r.calls[0].toPixels, toMiddle * whole->getNodeToParentTransform())) << round;
        EXPECT_TRUE(sameBits(r.calls[1].toPixels,
                             toMiddle * trimmed->getNodeToParentTransform() * AffineTransform::translation(5.f, 0.f)))
            << round;
        // Between frames an ancestor moves, then one sprite turns: the draws follow.
        if (round == 0) middle->setPosition(77.7f, 12.2f);
        if (round == 1) whole->setRotation(-0.1f);
    }
}
