// Looking at the running scene from outside: the JSON dump, and finding and
// tapping nodes by picture, text or name as scripts do.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene_dump.h"
#include "engine/transition.h"
#include "support/harness.h"
#include "support/json.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;
using test::Json;
using test::parseJson;

namespace dump_test {

// Stands in for a widget: shows a picture or a text, may be disabled, counts taps on its box.
class Widget : public Layer {
public:
    // The size and the centred anchor are fixed here because the tests work out boxes from them: a
    // widget at (200, 100) with no scale covers x 150 to 250 and y 80 to 120.
    static std::shared_ptr<Widget> make(std::string picture, std::string text = {}) {
        auto w = makeNode<Widget>();
        w->picture_ = std::move(picture);
        w->text_ = std::move(text);
        w->setContentSize({100, 40});
        w->setAnchorPoint({0.5f, 0.5f});
        w->setTouchEnabled(true);
        return w;
    }
    const char* kind() const override { return "Widget"; }
    std::string picturePath() const override { return picture_; }
    std::string text() const override { return text_; }
    bool isEnabledForDump() const override { return enabled; }
    // Each widget tests the touch against its own world box, so position, scale and rotation of
    // the node and its parents count. A hit and a miss both return false: the widget counts the
    // tap but does not claim the touch.
    bool onTouchBegan(Touch& t) override {
        if (getWorldBoundingBox().containsPoint(t.getLocation())) ++taps;
        return false;
    }
    bool enabled = true;
    int taps = 0;

private:
    std::string picture_, text_;
};

}  // namespace dump_test

using dump_test::Widget;

// Nearly every property is given a value unlike its neighbours', so a field left out or swapped
// with another shows up as a mismatch.
TEST(SceneDump, DescribesEveryNodeOnOneLine) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto w = Widget::make("menu/b_play.png", "main");
    w->setName("b_play");
    w->setTag(3);
    w->setPosition(200, 100);
    w->setRotation(90);
    w->setScale(2.f, 0.5f);
    w->setOpacity(128);
    w->enabled = false;
    // Added first but with the higher z, so the order of the children in the dump can only come
    // from z, not from the order of adding.
    layer->addChild(w, 2);
    auto hidden = Node::create();
    hidden->setVisible(false);
    layer->addChild(hidden, -1);

    const std::string text = h.dump();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const Json scene = parseJson(text);
    EXPECT_EQ(scene.at("kind").get<std::string>(), "Scene");
    EXPECT_EQ(scene.at("class").get<std::string>(), "engine::Scene");
    // The sizes are asserted rather than expected, since the at() calls below need those children
    // to exist.
    ASSERT_EQ(scene.at("children").size(), 1u);
    const Json& l = scene.at("children").at(0);
    EXPECT_EQ(l.at("kind").get<std::string>(), "Layer");
    ASSERT_EQ(l.at("children").size(), 2u);
    // Drawing order: the z = -1 node first.
    EXPECT_FALSE(l.at("children").at(0).at("visible").get<bool>());
    const Json& n = l.at("children").at(1);
    EXPECT_EQ(n.at("kind").get<std::string>(), "Widget");
    EXPECT_EQ(n.at("class").get<std::string>(), "dump_test::Widget");
    EXPECT_EQ(n.at("name").get<std::string>(), "b_play");
    EXPECT_EQ(n.at("tag").get<double>(), 3);
    EXPECT_EQ(n.at("picture").get<std::string>(), "menu/b_play.png");
    EXPECT_EQ(n.at("text").get<std::string>(), "main");
    EXPECT_EQ(n.at("position").at(0).get<double>(), 200);
    EXPECT_EQ(n.at("position").at(1).get<double>(), 100);
    EXPECT_EQ(n.at("anchor").at(0).get<double>(), 0.5);
    EXPECT_EQ(n.at("scaleX").get<double>(), 2);
    EXPECT_EQ(n.at("scaleY").get<double>(), 0.5);
    EXPECT_EQ(n.at("rotation").get<double>(), 90);
    EXPECT_EQ(n.at("opacity").get<double>(), 128);
    EXPECT_TRUE(n.at("visible").get<bool>());
    EXPECT_FALSE(n.at("enabled").get<bool>());
    EXPECT_EQ(n.at("z").get<double>(), 2);
    // The size is the content size before scaling: 100, although scaleX is 2.
    EXPECT_EQ(n.at("size").at(0).get<double>(), 100);
    // 200 x 20 after scaling, a quarter turn: 20 wide, 200 tall around (200, 100).
    const Json& box = n.at("box");
    // The box is left, bottom, width, height: 200 - 20 / 2 = 190 and 100 - 200 / 2 = 0.
    EXPECT_EQ(box.at(0).get<double>(), 190);
    EXPECT_EQ(box.at(1).get<double>(), 0);
    EXPECT_EQ(box.at(2).get<double>(), 20);
    EXPECT_EQ(box.at(3).get<double>(), 200);
    EXPECT_EQ(n.at("children").size(), 0u);
}

TEST(SceneDump, TextIsEscapedAndNumbersKeepThreeDecimals) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto w = Widget::make("", "say \"ba\"\n\xd8\xa8\xd9\x8e");
    w->setName("back\\slash");
    // 1.23456 rounds up to 1.235. -0.0001 rounds to zero and has to lose its sign as well.
    w->setPosition(1.23456f, -0.0001f);
    layer->addChild(w);
    const std::string text = h.dump();
    const Json n = parseJson(text).at("children").at(0).at("children").at(0);
    EXPECT_EQ(n.at("text").get<std::string>(), "say \"ba\"\n\xd8\xa8\xd9\x8e");
    EXPECT_EQ(n.at("name").get<std::string>(), "back\\slash");
    EXPECT_EQ(n.at("position").at(0).get<double>(), 1.235);
    // Checked in the raw text because a parsed -0 compares equal to 0, so the reader could not
    // tell the two apart.
    EXPECT_NE(text.find("\"position\":[1.235,0]"), std::string::npos) << text;
}

// Bytes that are no UTF-8 (a cut sequence, a stray continuation, an
// overlong form) reach readers of the dump and the trace as U+FFFD, so both
// stay JSON that any strict reader takes.
TEST(SceneDump, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    const std::string bad = std::string("ba\xd8") + "|\x80|" + "\xc0\xaf|\xd8\xa8";
    // Each bad byte here becomes one U+FFFD (EF BF BD): the lead byte cut off by the bar gives
    // one, the lone 80 gives one, and the overlong pair C0 AF gives two. The bars and the valid
    // pair at the end come through untouched.
    const std::string shown = "ba\xef\xbf\xbd|\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|\xd8\xa8";
    auto w = Widget::make("", bad);
    w->setName(bad);
    layer->addChild(w);
    const Json n = parseJson(h.dump()).at("children").at(0).at("children").at(0);
    EXPECT_EQ(n.at("text").get<std::string>(), shown);
    EXPECT_EQ(n.at("name").get<std::string>(), shown);

    std::string line;
    // The listener writes into a local that is destroyed before the harness, so it has to be
    // removed before the test ends. It keeps only the latest event.
    const int listener = h.engine().trace().addListener([&](const TraceEvent& e) { line = e.toJson(); });
    // The bad bytes go in both as a plain string and inside a list, as each has to be cleaned.
    h.engine().trace().emit("log", {{"text", bad}, {"args", std::vector<std::string>{bad}}});
    h.engine().trace().removeListener(listener);
    const Json e = parseJson(line);
    EXPECT_EQ(e.at("text").get<std::string>(), shown);
    EXPECT_EQ(e.at("args").at(0).get<std::string>(), shown);
}

TEST(SceneDump, ALabelTellsItsTextAndOutlineColours) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto plain = Label::createWithTTF("Nanti saja", "widgets/stub_font.ttf", 30);
    plain->setTextColor({59, 47, 85, 255});
    layer->addChild(plain);
    auto outlined = Label::createWithTTF("+10", "widgets/stub_font.ttf", 30);
    // Only the outline is set here, so the text colour read back below is the label's default, 255
    // in all four channels.
    outlined->enableOutline({74, 58, 102, 200}, 5);
    layer->addChild(outlined);
    const Json root = parseJson(h.dump()).at("children").at(0);
    const Json a = root.at("children").at(0), b = root.at("children").at(1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.at("textColor").at(k).get<double>(), (std::array<int, 4>{59, 47, 85, 255}[k]));
        EXPECT_EQ(b.at("textColor").at(k).get<double>(), 255);
        EXPECT_EQ(b.at("outlineColor").at(k).get<double>(), (std::array<int, 4>{74, 58, 102, 200}[k]));
    }
    // A label without an outline still reports a width, as 0.
    EXPECT_EQ(a.at("outlineWidth").get<double>(), 0);
    EXPECT_EQ(b.at("outlineWidth").get<double>(), 5);
    // Other nodes carry no text style.
    EXPECT_FALSE(root.contains("textColor"));
}

TEST(SceneDump, DuringATransitionShowsTheSceneComingIn) {
    Harness h;
    lmtest::runWithLayer(h);
    auto next = Scene::create();
    next->addChild(Widget::make("coming.png"));
    // The fade lasts a second, so after the single frame below it is still running and is itself
    // the root of the dump.
    h.director().replaceScene(TransitionFade::create(1.f, next));
    h.frames(1);
    const Json t = parseJson(h.dump());
    EXPECT_EQ(t.at("kind").get<std::string>(), "TransitionScene");
    EXPECT_EQ(t.at("transition").get<std::string>(), "fade");
    // The scene going out is not listed: the one child is the scene coming in, with the widget
    // below it.
    ASSERT_EQ(t.at("children").size(), 1u);
    EXPECT_EQ(t.at("children").at(0).at("children").at(0).at("picture").get<std::string>(), "coming.png");
}

// Nothing has been run, so there is no scene to describe; the dump is still a valid JSON document.
TEST(SceneDump, NoSceneIsNull) {
    Harness h;
    EXPECT_EQ(h.dump(), "null");
    EXPECT_NO_THROW(parseJson(h.dump()));
}

// The dumps are only as well checked as the reader is strict.
TEST(SceneDump, ReaderRefusesWhatNoDumpMayHold) {
    // In turn: a key repeated, a key repeated in a nested object, text after the end, a trailing
    // comma, an array left open, and a string holding a cut UTF-8 sequence.
    for (const char* bad : {R"({"a":1,"a":2})", R"({"a":{"b":1,"b":1}})", R"({"a":1} x)", R"({"a":1,})", "[1,2",
                            "{\"a\":\"\xC3\"}"})
        EXPECT_ANY_THROW(parseJson(bad)) << bad;
    // The same key in two sibling objects is fine; repeats are refused only within one object.
    EXPECT_EQ(parseJson(R"([{"a":1},{"a":2}])").at(1).at("a").get<double>(), 2);
}

TEST(SceneInspection, FindsTheNthNodeOnScreenInDrawingOrder) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto front = Widget::make("card.png");
    auto back = Widget::make("card.png");
    auto hidden = Widget::make("card.png");
    auto offscreen = Widget::make("card.png");
    front->setPosition(300, 300);
    back->setPosition(100, 100);
    hidden->setPosition(500, 500);
    hidden->setVisible(false);
    // Centred at y = 1152 and 40 high, it starts at 1132, wholly above a screen 768 high.
    offscreen->setPosition(640, 768 * 1.5f);
    // The front card is added first but has z 1, so the back card at z 0 takes index 0.
    layer->addChild(front, 1);
    layer->addChild(back, 0);
    layer->addChild(hidden, 2);
    layer->addChild(offscreen, 3);

    EXPECT_EQ(h.findImage("card.png", 0), back.get());
    EXPECT_EQ(h.findImage("card.png", 1), front.get());
    // The hidden and the offscreen card have the highest z, so if either were counted it would
    // turn up at index 2.
    EXPECT_EQ(h.findImage("card.png", 2), nullptr);
    EXPECT_EQ(h.findImage("other.png"), nullptr);

    EXPECT_TRUE(h.tapImage("card.png", 1));
    EXPECT_EQ(front->taps, 1);
    EXPECT_EQ(back->taps, 0);
    // With no match the tap reports false.
    EXPECT_FALSE(h.tapImage("card.png", 2));
}

TEST(SceneInspection, FindsByTextAndName) {
    Harness h;
    Layer* layer = lmtest::runWithLayer(h);
    auto label = Widget::make("", "ba");
    label->setPosition(400, 200);
    // It has neither picture nor text, so its name is the only way to find it.
    auto named = Widget::make("");
    named->setName("b_study");
    // The boxes span x 350 to 450 and 650 to 750, so a tap on one cannot count on the other.
    named->setPosition(700, 200);
    layer->addChild(label);
    layer->addChild(named);
    EXPECT_EQ(h.findText("ba"), label.get());
    EXPECT_EQ(h.findText("bi"), nullptr);
    EXPECT_TRUE(h.tapName("b_study"));
    EXPECT_EQ(named->taps, 1);
    EXPECT_EQ(label->taps, 0);
    // The root class is that of the layer inside the scene, not of the scene itself.
    EXPECT_EQ(h.rootClass(), "engine::Layer");
}
