// Push buttons: a click on release over the button only, never while
// disabled, hidden or off the scene; the pressed look while held; taking a
// touch from the listeners below; hit tests that follow the drawn shape.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/layer.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

constexpr const char* kNormal = "widgets/red40x20.png";
constexpr const char* kPressed = "widgets/pressed40x20.png";
constexpr const char* kDisabled = "widgets/disabled40x20.png";

// A 40 x 20 button centred on (200, 100): it covers x 180..220, y 90..110.
struct ButtonScene {
    // `scene` and `button` own nothing. Once the constructor's shared pointer is gone, the scene
    // keeps the button alive, so a test that takes the button out must hold its own reference to
    // go on using it.
    Harness h;
    Scene* scene = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    std::vector<Node*> senders;

    // The listener captures `this`, so a ButtonScene has to stay where it was built; the tests
    // create it as a local and never copy or move it.
    explicit ButtonScene(const std::string& pressed = kPressed, const std::string& disabled = kDisabled) {
        auto b = Button::create(kNormal, pressed, disabled);
        b->setPosition(200, 100);
        b->addClickEventListener([this](Node* sender) {
            ++clicks;
            senders.push_back(sender);
        });
        button = b.get();
        scene = lmtest::runWith(h, b);
    }
};

// A layer below everything that records whether it saw a touch.
class Below : public Layer {
public:
    bool onTouchBegan(Touch&) override {
        ++began;
        return true;
    }
    int began = 0;
};

}  // namespace

TEST(Button, ClicksOnlyWhenTheTouchEndsOverIt) {
    // Each gesture is played on a fresh scene. The button spans x 180..220, so x = 221 misses,
    // while the corner (180, 90) counts as inside. Where the touch began and ended decides:
    // sliding out to x = 260 and back still gives one click.
    struct Gesture {
        const char* what;
        std::vector<std::pair<char, Vec2>> steps;  // d = down, m = move, u = up
        int clicks;
    } gestures[] = {
        {"tap inside", {{'d', {200, 100}}, {'u', {200, 100}}}, 1},
        {"tap on the edge", {{'d', {180, 90}}, {'u', {180, 90}}}, 1},
        {"press inside, release outside", {{'d', {200, 100}}, {'m', {260, 100}}, {'u', {260, 100}}}, 0},
        {"press outside, release inside", {{'d', {260, 100}}, {'m', {200, 100}}, {'u', {200, 100}}}, 0},
        {"slide out and back in", {{'d', {200, 100}}, {'m', {260, 100}}, {'m', {205, 95}}, {'u', {205, 95}}}, 1},
        {"tap just outside", {{'d', {221, 100}}, {'u', {221, 100}}}, 0},
        {"double tap", {{'d', {200, 100}}, {'u', {200, 100}}, {'d', {200, 100}}, {'u', {200, 100}}}, 2},
    };
    for (const auto& g : gestures) {
        ButtonScene t;
        for (const auto& [kind, p] : g.steps) {
            if (kind == 'd') t.h.down(p);
            if (kind == 'm') t.h.move(p);
            if (kind == 'u') t.h.up(p);
        }
        EXPECT_EQ(t.clicks, g.clicks) << g.what;
        for (Node* s : t.senders) EXPECT_EQ(s, t.button) << g.what;
    }
}

TEST(Button, DoesNotClickWhenDisabledHiddenOrOffTheScene) {
    struct Case {
        const char* what;
        std::function<void(ButtonScene&)> change;
        bool pressesFirst = false;  // the change happens while the button is held
    } cases[] = {
        {"disabled", [](ButtonScene& t) { t.button->setEnabled(false); }},
        {"hidden", [](ButtonScene& t) { t.button->setVisible(false); }},
        {"parent hidden",
         [](ButtonScene& t) {
             auto holder = Node::create();
             auto keep = t.button->sharedFromThis();
             t.button->removeFromParent(false);
             holder->addChild(keep);
             holder->setVisible(false);
             t.scene->addChild(holder);
         }},
        {"removed", [](ButtonScene& t) { t.button->removeFromParent(); }},
        {"disabled while held",
         [](ButtonScene& t) {
             t.h.down({200, 100});
             t.button->setEnabled(false);
         },
         true},
        {"hidden while held",
         [](ButtonScene& t) {
             t.h.down({200, 100});
             t.button->setVisible(false);
         },
         true},
    };
    for (const auto& c : cases) {
        ButtonScene t;
        // Keeps the removed button alive, so that zero clicks comes from its being off the scene
        // and not from its having been destroyed.
        auto keep = t.button->sharedFromThis();
        c.change(t);
        // The held cases have already pressed inside `change`, so the loop adds only the release
        // for them.
        if (!c.pressesFirst) t.h.down({200, 100});
        t.h.up({200, 100});
        EXPECT_EQ(t.clicks, 0) << c.what;
    }

    ButtonScene t;
    t.button->setEnabled(false);
    EXPECT_FALSE(t.button->isEnabledForDump());
    t.button->setEnabled(true);
    t.h.tap({200, 100});
    EXPECT_EQ(t.clicks, 1) << "enabled again";
}

TEST(Button, ShowsThePressedPictureWhileHeldOverIt) {
    ButtonScene t;
    // Reads the texture afresh at each call. Anything but exactly one draw call yields a default
    // DrawCall, so a button drawn in several pieces isn't judged by its first piece.
    auto shown = [&t] {
        auto calls = lmtest::drawCalls(*t.button);
        return calls.size() == 1 ? calls[0] : lmtest::DrawCall{};
    };
    EXPECT_TRUE(lmtest::contains(shown().texture, kNormal));
    t.h.down({200, 100});
    EXPECT_TRUE(t.button->isHighlighted());
    EXPECT_TRUE(lmtest::contains(shown().texture, kPressed));
    // x = 300 is well past the right edge at 220. The touch is still held, so coming back needs no
    // new press.
    t.h.move({300, 100});
    EXPECT_TRUE(lmtest::contains(shown().texture, kNormal)) << "slid off: looks released";
    t.h.move({200, 100});
    EXPECT_TRUE(lmtest::contains(shown().texture, kPressed));
    t.h.up({200, 100});
    EXPECT_TRUE(lmtest::contains(shown().texture, kNormal));
    EXPECT_EQ(t.button->picturePath(), kNormal);

    t.button->setEnabled(false);
    EXPECT_TRUE(lmtest::contains(shown().texture, kDisabled));
}

TEST(Button, WithoutAPressedPictureGrowsALittleWhileHeld) {
    ButtonScene t("", "");
    EXPECT_EQ(lmtest::drawCalls(*t.button).at(0).pixelBounds(), Rect(180, 90, 40, 20));
    t.h.down({200, 100});
    const auto held = lmtest::drawCalls(*t.button).at(0);
    EXPECT_TRUE(lmtest::contains(held.texture, kNormal));
    const Rect r = held.pixelBounds();
    EXPECT_NEAR(r.midX(), 200.f, 1e-3f);
    EXPECT_NEAR(r.midY(), 100.f, 1e-3f);
    // 40 x 1.1 = 44: the picture grows by a tenth about its own centre, reaching from x 178 to
    // 222, so the middle stays at (200, 100).
    EXPECT_NEAR(r.size.width, 44.f, 1e-3f);
    EXPECT_EQ(t.button->getScale(), 1.f) << "the node's own scale is left to actions";
    t.h.up({200, 100});
    EXPECT_EQ(t.clicks, 1);
    t.button->setEnabled(false);
    EXPECT_TRUE(lmtest::contains(lmtest::drawCalls(*t.button).at(0).texture, kNormal))
        << "no disabled picture: the normal one";
}

TEST(Button, TakesTheTouchFromListenersBelowOnlyWhenHit) {
    ButtonScene t;
    auto below = makeNode<Below>();
    below->setTouchEnabled(true);
    Below* raw = below.get();
    t.scene->addChild(below, -1);
    // A tap on the button must not reach the layer. The tap at (400, 400) and the one on the
    // disabled button each add 1, giving 2.
    t.h.tap({200, 100});
    EXPECT_EQ(raw->began, 0);
    EXPECT_EQ(t.clicks, 1);
    t.h.tap({400, 400});
    EXPECT_EQ(raw->began, 1);
    t.button->setEnabled(false);
    t.h.tap({200, 100});
    EXPECT_EQ(raw->began, 2) << "a disabled button lets the touch through";
}

TEST(Button, HitTestFollowsTheDrawnShape) {
    ButtonScene t;
    // Turned a quarter: now 20 wide and 40 high.
    t.button->setRotation(90);
    // The turned button covers x 190..210 and y 80..120. (200, 118) is inside it but outside the
    // unturned shape, and (215, 100) is the reverse, so a test against the unturned rectangle
    // would fail on both.
    t.h.tap({200, 118});
    EXPECT_EQ(t.clicks, 1);
    t.h.tap({215, 100});
    EXPECT_EQ(t.clicks, 1);

    // Inside a panel folded to scale 0 (the closed dropdown), never hit.
    ButtonScene p;
    auto panel = Node::create();
    panel->setPosition(0, 0);
    auto keep = p.button->sharedFromThis();
    p.button->removeFromParent(false);
    panel->addChild(keep);
    p.scene->addChild(panel);
    panel->setScale(1.f, 0.f);
    // With y scaled to 0, the whole panel lies on the line y = 0. The first tap is on that line,
    // the second where the button stood before.
    p.h.tap({200, 0});
    p.h.tap({200, 100});
    EXPECT_EQ(p.clicks, 0);
    panel->setScale(1.f, 1.f);
    p.h.tap({200, 100});
    EXPECT_EQ(p.clicks, 1);
}

TEST(Button, AHandlerMayRemoveItsOwnButton) {
    ButtonScene t;
    // This listener replaces the one from ButtonScene: if both ran, one tap would count 2.
    t.button->addClickEventListener([&t](Node* sender) {
        ++t.clicks;
        // Nothing in the test holds the button, so this may free it while its own click is being
        // handled. The checks afterwards read only the count and the scene, not `t.button`.
        sender->removeFromParent();
    });
    t.h.tap({200, 100});
    EXPECT_EQ(t.clicks, 1);
    EXPECT_EQ(t.scene->getChildrenCount(), 0u);
    t.h.tap({200, 100});
    EXPECT_EQ(t.clicks, 1);
}

TEST(Button, FlipsLikeASprite) {
    ButtonScene t;
    t.button->setFlippedY(true);
    EXPECT_TRUE(t.button->isFlippedY());
    const auto c = lmtest::drawCalls(*t.button).at(0);
    EXPECT_TRUE(c.mirrored());
    EXPECT_EQ(c.pixelBounds(), Rect(180, 90, 40, 20));
    t.h.tap({200, 100});
    EXPECT_EQ(t.clicks, 1);
}

TEST(Button, NewPicturesBringTheirSize) {
    ButtonScene t;
    t.button->loadTextures("widgets/panel90x60.png", "widgets/panel90x60.png");
    EXPECT_EQ(t.button->getContentSize(), Size(90, 60));
    EXPECT_EQ(t.button->picturePath(), "widgets/panel90x60.png");
    // 90 x 60 about (200, 100) covers x 155..245 and y 70..130, so (240, 125) is a hit only with
    // the new size; the old one ended at (220, 110).
    t.h.tap({240, 125});
    EXPECT_EQ(t.clicks, 1);

    auto missing = Button::create("widgets/no_button.png");
    // A picture that can't be loaded still gives a button, just one of size zero; the assertion
    // guards the dereference below.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
}
