// Menus of image items: one touch goes to the item under it and activates it
// on release over the same item; disabled items and menus stay quiet; the
// selected and disabled pictures show when they should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/menu.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// The first two are used by both items, the disabled one by "a" alone. Tests recognise which
// picture is shown by looking for these paths in the drawn texture's name.
constexpr const char* kNormal = "widgets/red40x20.png";
constexpr const char* kSelected = "widgets/pressed40x20.png";
constexpr const char* kDisabled = "widgets/disabled40x20.png";

// Two 40 x 20 items: "a" centred on (100, 100), "b" on (200, 100).
struct MenuScene {
    // The pointers below do not own anything: once the constructor has returned, the running scene
    // keeps the menu and its items alive, so removing them there ends the use of these pointers.
    Harness h;
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* a = nullptr;
    MenuItemImage* b = nullptr;
    std::vector<std::string> activated;

    // Each item reports its own name on activation. The callback captures `this`, so a MenuScene
    // must stay where it was built and not be copied or moved.
    MenuScene() {
        auto record = [this](Node* sender) { activated.push_back(sender->getName()); };
        auto ia = MenuItemImage::create(kNormal, kSelected, kDisabled, record);
        // Created without a disabled picture, to test falling back to the normal one.
        auto ib = MenuItemImage::create(kNormal, kSelected, record);
        ia->setName("a");
        ib->setName("b");
        ia->setPosition(100, 100);
        ib->setPosition(200, 100);
        a = ia.get();
        b = ib.get();
        auto m = Menu::create(ia, ib);
        menu = m.get();
        scene = lmtest::runWith(h, m);
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(Menu, SitsAtTheOriginSoItemsArePlacedInScenePoints) {
    MenuScene t;
    EXPECT_EQ(t.menu->getPosition(), Vec2(0, 0));
    EXPECT_EQ(t.a->getContentSize(), Size(40, 20));
    // An item is centred on its position, so (100, 100) less half of 40 x 20 puts the corner at
    // (80, 90).
    EXPECT_EQ(t.a->getWorldBoundingBox(), Rect(80, 90, 40, 20));
    EXPECT_EQ(t.a->picturePath(), kNormal);
}

TEST(Menu, ActivatesTheItemOnlyWhenReleasedOverTheItemItWasPressedOn) {
    // Steps are 'd' for press, 'm' for move and 'u' for release. Pressing picks the item; moving
    // onto another does not hand the press over, but coming back to the first one restores it.
    struct Gesture {
        const char* what;
        std::vector<std::pair<char, Vec2>> steps;
        Names activated;
    } gestures[] = {
        {"tap a", {{'d', {100, 100}}, {'u', {100, 100}}}, {"a"}},
        {"tap b", {{'d', {210, 105}}, {'u', {210, 105}}}, {"b"}},
        {"tap between", {{'d', {150, 100}}, {'u', {150, 100}}}, {}},
        {"press a, release on b", {{'d', {100, 100}}, {'m', {200, 100}}, {'u', {200, 100}}}, {}},
        {"press a, release outside", {{'d', {100, 100}}, {'m', {100, 300}}, {'u', {100, 300}}}, {}},
        {"press outside, release on a", {{'d', {100, 300}}, {'m', {100, 100}}, {'u', {100, 100}}}, {}},
        {"leave a and come back", {{'d', {100, 100}}, {'m', {100, 300}}, {'m', {95, 95}}, {'u', {95, 95}}}, {"a"}},
        {"double tap", {{'d', {100, 100}}, {'u', {100, 100}}, {'d', {100, 100}}, {'u', {100, 100}}}, {"a", "a"}},
    };
    for (const auto& g : gestures) {
        // A fresh scene for each gesture keeps activations and held touches from carrying over to
        // the next row.
        MenuScene t;
        for (const auto& [kind, p] : g.steps) {
            if (kind == 'd') t.h.down(p);
            if (kind == 'm') t.h.move(p);
            if (kind == 'u') t.h.up(p);
        }
        EXPECT_EQ(t.activated, g.activated) << g.what;
    }
}

TEST(Menu, DisabledItemsAndMenusActivateNothing) {
    MenuScene t;
    t.a->setEnabled(false);
    EXPECT_FALSE(t.a->isEnabledForDump());
    t.h.tap({100, 100});
    t.h.tap({200, 100});
    EXPECT_EQ(t.activated, Names{"b"});

    t.a->setEnabled(true);
    // Disabling the menu silences its items although both are themselves enabled.
    t.menu->setEnabled(false);
    t.h.tap({100, 100});
    t.h.tap({200, 100});
    EXPECT_EQ(t.activated, Names{"b"});

    t.menu->setEnabled(true);
    t.h.down({100, 100});
    // The item is checked again at release, so a press that began while it was enabled activates
    // nothing.
    t.a->setEnabled(false);  // e.g. the exit box came up meanwhile
    t.h.up({100, 100});
    EXPECT_EQ(t.activated, Names{"b"});

    t.a->setEnabled(true);
    t.b->setVisible(false);
    t.h.tap({200, 100});
    t.menu->setVisible(false);
    t.h.tap({100, 100});
    EXPECT_EQ(t.activated, Names{"b"}) << "hidden items and hidden menus take no touch";
}

TEST(Menu, TheTopMostItemUnderTheTouchWins) {
    MenuScene t;
    // b now spans x from 90 to 130 and a from 80 to 120, so a tap at 105 lies on both.
    t.b->setPosition(110, 100);  // overlaps a, added after it
    t.h.tap({105, 100});
    EXPECT_EQ(t.activated, Names{"b"});
    t.a->setLocalZOrder(1);
    t.h.tap({105, 100});
    EXPECT_EQ(t.activated, (Names{"b", "a"}));
}

TEST(Menu, ScaledItemsAreHitWhereTheyAreDrawn) {
    MenuScene t;
    t.a->setScale(0.5f);  // now 20 x 10 about (100, 100)
    // x = 115 lies inside the unscaled item, which reaches 120, but outside the scaled one, which
    // ends at 110. The next tap, at (108, 104), is inside its 90 to 110 by 95 to 105.
    t.h.tap({115, 100});
    EXPECT_TRUE(t.activated.empty());
    t.h.tap({108, 104});
    EXPECT_EQ(t.activated, Names{"a"});
}

TEST(Menu, ShowsTheSelectedPictureWhileHeldAndTheDisabledOneWhenDisabled) {
    MenuScene t;
    // at(0) throws if the item drew nothing, so an invisible item fails the test instead of
    // reading past the end.
    auto shown = [](MenuItem& item) { return lmtest::drawCalls(item).at(0).texture; };
    EXPECT_TRUE(lmtest::contains(shown(*t.a), kNormal));
    t.h.down({100, 100});
    EXPECT_TRUE(t.a->isSelected());
    EXPECT_TRUE(lmtest::contains(shown(*t.a), kSelected));
    // Dragging off the item drops the selected look at once, before the release.
    t.h.move({100, 300});
    EXPECT_FALSE(t.a->isSelected());
    EXPECT_TRUE(lmtest::contains(shown(*t.a), kNormal));
    t.h.up({100, 300});

    t.a->setEnabled(false);
    EXPECT_TRUE(lmtest::contains(shown(*t.a), kDisabled));
    t.b->setEnabled(false);
    EXPECT_TRUE(lmtest::contains(shown(*t.b), kNormal)) << "no disabled picture: the normal one";
}

TEST(Menu, TakesTheTouchFromListenersBelowOnlyOnAnItem) {
    MenuScene t;
    // Claims every press it is asked about, so its count tells whether the menu let the touch
    // through.
    struct Below : Layer {
        bool onTouchBegan(Touch&) override {
            ++began;
            return true;
        }
        int began = 0;
    };
    auto below = std::make_shared<Below>();
    // Called by hand because the layer is built with make_shared and not through a factory
    // function.
    below->init();
    below->setTouchEnabled(true);
    Below* raw = below.get();
    // z order -1 draws the layer beneath the menu, so the menu is asked first.
    t.scene->addChild(below, -1);
    t.h.tap({100, 100});
    EXPECT_EQ(raw->began, 0);
    t.h.tap({500, 500});
    EXPECT_EQ(raw->began, 1) << "the menu covers the screen but claims only item touches";
}

TEST(Menu, AHandlerMayReplaceTheMenu) {
    MenuScene t;
    auto item = MenuItemImage::create(kNormal, kSelected, [&t](Node* sender) {
        t.activated.push_back("gone");
        // Runs inside the menu's own touch handling and takes the menu out of the scene. After
        // this tap t.menu, t.a and t.b must not be used; the checks below go through t.scene,
        // which stays.
        sender->getParent()->removeFromParent();
    });
    item->setPosition(300, 300);
    t.menu->addItem(item);
    t.h.tap({300, 300});
    EXPECT_EQ(t.activated, Names{"gone"});
    EXPECT_EQ(t.scene->getChildrenCount(), 0u);
    t.h.tap({100, 100});
    EXPECT_EQ(t.activated, Names{"gone"});
}
