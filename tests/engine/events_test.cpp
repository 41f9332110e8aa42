// Touch and key dispatch: top-most first by drawing order, claiming and
// swallowing, safety when handlers change the tree, and key codes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/layer.h"
#include "support/harness.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

using Log = std::vector<std::string>;

// A layer that records its callbacks as "name event" lines in a log shared by all listeners of a
// test, so one comparison checks who was called and in what order. The log is borrowed through a
// raw pointer.
class Listener : public Layer {
public:
    // `claims` becomes the return value of onTouchBegan, while `swallows` only sets the layer's
    // flag, so tests can vary the two independently.
    static std::shared_ptr<Listener> make(Log* log, const std::string& name, bool claims = false,
                                          bool swallows = false) {
        auto l = makeNode<Listener>();
        l->log_ = log;
        l->setName(name);
        l->claims_ = claims;
        l->setTouchEnabled(true);
        l->setSwallowsTouches(swallows);
        return l;
    }
    // The line is logged before the hook runs, so it is there even if the hook removes this layer.
    // claims_ is read after the hook, so the object has to stay alive until this call returns.
    bool onTouchBegan(Touch&) override {
        log_->push_back(getName() + " began");
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(Touch&) override { log_->push_back(getName() + " moved"); }
    void onTouchEnded(Touch&) override { log_->push_back(getName() + " ended"); }
    void onTouchCancelled(Touch&) override { log_->push_back(getName() + " cancelled"); }
    // The code is logged as a number, so the back key appears as "key 6".
    void onKeyReleased(KeyCode k) override { log_->push_back(getName() + " key " + std::to_string(int(k))); }

    // Optional hook run inside onTouchBegan, for changing the tree in the middle of a dispatch.
    std::function<void()> onBegan;

private:
    Log* log_ = nullptr;
    bool claims_ = false;
};


}  // namespace

// Nobody claims here, so one tap asks all six listeners and the log holds nothing but "began"
// lines.
TEST(TouchDispatch, AsksTopMostFirstByDrawingOrder) {
    Harness h;
    Log log;
    auto root = Listener::make(&log, "root");
    auto a = Listener::make(&log, "a");
    auto a1 = Listener::make(&log, "a1");
    auto c = Listener::make(&log, "c");
    auto c1 = Listener::make(&log, "c1");
    a->addChild(a1);
    c->addChild(c1, -1);  // beneath its parent
    root->addChild(a, 0);
    root->addChild(Listener::make(&log, "b"), -1);
    // a and c share z order 0, so the order of adding decides: c is drawn over a and is asked
    // first.
    root->addChild(c, 0);
    lmtest::runWith(h, root);
    // Drawn: b, root, a, a1, c1, c.
    h.tap({10, 10});
    EXPECT_EQ(log, (Log{"c began", "c1 began", "a1 began", "a began", "root began", "b began"}));

    // A new z order counts at once.
    log.clear();
    // Raising a lifts its child a1 with it, so both now come before c. The order inside c's own
    // subtree stays as it was.
    a->setLocalZOrder(5);
    h.tap({10, 10});
    EXPECT_EQ(log, (Log{"a1 began", "a began", "c began", "c1 began", "root began", "b began"}));
}

// One row of the swallowing table; `expected` is the whole log of a press, a move and a release.
struct SwallowCase {
    const char* what;
    bool topClaims, topSwallows, bottomClaims;
    Log expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.what; }

class TouchSwallowing : public ::testing::TestWithParam<SwallowCase> {};

// "top" is a child of "bottom" at the default z order, so it is drawn above and asked first. What
// the press decides then governs who gets the move and the release.
TEST_P(TouchSwallowing, DecidesWhoHearsTheTouch) {
    const SwallowCase& c = GetParam();
    Harness h;
    Log log;
    auto bottom = Listener::make(&log, "bottom", c.bottomClaims);
    bottom->addChild(Listener::make(&log, "top", c.topClaims, c.topSwallows));
    lmtest::runWith(h, bottom);
    h.down({1, 1});
    h.move({2, 2});
    h.up({2, 2});
    EXPECT_EQ(log, c.expected) << c.what;
}

// Swallowing takes effect only together with a claim, which the third row shows: "top" swallows
// without claiming and "bottom" still gets the whole touch. Tests are named by index because
// GoogleTest names may not contain the spaces and punctuation used in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchSwallowing,
    ::testing::Values(
        SwallowCase{"claimed and swallowed: hidden from below", true, true, true,
                    {"top began", "top moved", "top ended"}},
        SwallowCase{"claimed, not swallowed: both claim", true, false, true,
                    {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        SwallowCase{"swallowing but not claimed: passes on", false, true, true,
                    {"top began", "bottom began", "bottom moved", "bottom ended"}},
        SwallowCase{"nobody claims: nobody hears the rest", false, false, false, {"top began", "bottom began"}}),
    [](const ::testing::TestParamInfo<SwallowCase>& param) { return "Case" + std::to_string(param.index); });

TEST(TouchDispatch, HandlerMayRemoveListenersBelowAndItself) {
    Harness h;
    Log log;
    auto bottom = Listener::make(&log, "bottom");
    auto middle = Listener::make(&log, "middle", true);
    auto top = Listener::make(&log, "top", true);
    // The hook gets raw pointers because a shared one to `top`, stored in top's own hook, would be
    // an ownership cycle, and one to `middle` would keep it alive past its removal.
    Listener* rawMiddle = middle.get();
    Listener* rawTop = top.get();
    bottom->addChild(middle);
    bottom->addChild(top);
    top->onBegan = [rawMiddle, rawTop] {
        rawMiddle->removeFromParent();  // destroyed: nothing else holds it
        rawTop->removeFromParent();     // the handler's own layer goes too
    };
    // Dropping the test's own references leaves the tree as owner. Otherwise removal would merely
    // detach the layers, and the case of destroying one during dispatch would go untested.
    middle.reset();
    top.reset();
    lmtest::runWith(h, bottom);
    h.down({1, 1});
    h.up({1, 1});
    // The top one claimed but is gone: no ended for it; the middle one is never asked.
    EXPECT_EQ(log, (Log{"top began", "bottom began"}));
    EXPECT_EQ(bottom->getChildrenCount(), 0u);
}

// A listener's calls depend on the state of its owner node. Three owners are compared: one
// detached but still alive, one destroyed, and one that was never in the scene.
TEST(TouchDispatch, ListenersOfDetachedOrDestroyedNodesAreNeverCalled) {
    Harness h;
    auto root = Layer::create();
    auto detached = Node::create();
    auto destroyed = Node::create();
    root->addChild(detached);
    root->addChild(destroyed);
    lmtest::runWith(h, root);
    int detachedCalls = 0, destroyedCalls = 0, outsideCalls = 0;
    // Gives a node a claiming listener that counts its presses. The counters are captured by
    // reference, so they must outlive the taps.
    auto listen = [&](Node* owner, int& counter) {
        auto l = std::make_shared<TouchListener>();
        l->onTouchBegan = [&counter](Touch&) {
            ++counter;
            return true;
        };
        h.engine().events().addTouchListener(l, owner);
    };
    listen(detached.get(), detachedCalls);
    listen(destroyed.get(), destroyedCalls);
    auto outside = Node::create();  // never attached
    listen(outside.get(), outsideCalls);
    h.tap({1, 1});
    // Both listeners claim and both are counted, so a claim alone does not keep the touch from the
    // next listener.
    EXPECT_EQ(detachedCalls, 1);
    EXPECT_EQ(destroyedCalls, 1);

    // The local pointer keeps this node alive, so its listener has to fall silent through the
    // detaching alone; the other node loses its last local reference as well.
    detached->removeFromParent();  // kept alive by `detached`
    destroyed->removeFromParent();
    destroyed.reset();
    h.tap({1, 1});
    EXPECT_EQ(detachedCalls, 1);
    EXPECT_EQ(destroyedCalls, 1);
    EXPECT_EQ(outsideCalls, 0);
}

// With a single owner the drawing order cannot separate the listeners, so the order of
// registration does, the newest being asked first.
TEST(TouchDispatch, ListenersOfOneNodeAnswerNewestFirstThroughRemovalsAndReAdding) {
    Harness h;
    auto root = Layer::create();
    lmtest::runWith(h, root);
    std::string heard;
    // Builds a listener that appends its letter to `heard`. It returns false so that the press
    // goes on to the next one and the string shows the full order.
    auto listener = [&heard](char name) {
        auto l = std::make_shared<TouchListener>();
        l->onTouchBegan = [&heard, name](Touch&) {
            heard += name;
            return false;
        };
        return l;
    };
    auto& events = h.engine().events();
    auto a = listener('a'), b = listener('b'), c = listener('c');
    events.addTouchListener(a, root.get());
    events.addTouchListener(b, root.get());
    events.addTouchListener(c, root.get());
    events.addTouchListener(a, root.get());  // already there: no second call, no move
    auto other = Node::create();
    root->addChild(other, -1);
    events.addTouchListener(b, other.get());  // one owner a listener: refused
    h.tap({1, 1});
    // Had the second add moved b to `other`, which lies below root, the result would be "cab"; had
    // a been added twice, it would appear twice.
    EXPECT_EQ(heard, "cba");

    heard.clear();
    events.removeTouchListener(b.get());
    events.addTouchListener(a, other.get());  // still root's
    h.tap({1, 1});
    EXPECT_EQ(heard, "ca");

    heard.clear();
    events.removeTouchListener(a.get());
    // Removing and adding again makes a the newest on root, so it now precedes c. b answers last
    // because its new owner is drawn beneath root.
    events.addTouchListener(a, root.get());
    events.addTouchListener(b, other.get());  // free again, now below root
    h.tap({1, 1});
    EXPECT_EQ(heard, "acb");
}

TEST(TouchDispatch, RemovingALargeTreeOfListenersLeavesTheRestAnsweringInOrder) {
    // Survivors are added before, among and after the doomed listeners, and
    // one of them shares its owner with the doomed tree's root.
    Harness h;
    Log log;
    auto root = Listener::make(&log, "a");
    root->setKeyboardEnabled(true);
    lmtest::runWith(h, root);
    auto doomed = Listener::make(&log, "doomed");
    doomed->setKeyboardEnabled(true);
    root->addChild(doomed);
    // The loop fills the doomed tree while root is already running. b joins root halfway through,
    // so its listener is registered among the doomed ones although its node is drawn above them
    // all.
    for (int i = 0; i < 3000; ++i) {
        auto n = Listener::make(&log, "doomed");
        n->setKeyboardEnabled(true);
        doomed->addChild(n);
        if (i == 1500) root->addChild(Listener::make(&log, "b"));
    }
    // Registered directly with the dispatcher and owned by the doomed node, so it has to go
    // together with that node's own layer listener.
    auto extra = std::make_shared<TouchListener>();
    extra->onTouchBegan = [&log](Touch&) {
        log.push_back("on doomed");
        return false;
    };
    h.engine().events().addTouchListener(extra, doomed.get());
    root->addChild(Listener::make(&log, "c"));
    h.tap({1, 1});
    // 3000 children, the doomed root and its extra listener, and a, b and c make 3005 lines. From
    // the end they read a, doomed, "on doomed", since the extra listener is newer than the layer's
    // own and is asked before it.
    ASSERT_EQ(log.size(), 3005u);
    EXPECT_EQ(log.front(), "c began");
    EXPECT_EQ(log[1], "b began");
    EXPECT_EQ(log[log.size() - 3], "on doomed");
    EXPECT_EQ(log.back(), "a began");

    log.clear();
    doomed->removeFromParent();
    doomed.reset();
    h.tap({1, 1});
    // Of the survivors only a has its keyboard enabled, so a single key line follows the three
    // touch lines.
    h.key("back");
    EXPECT_EQ(log, (Log{"c began", "b began", "a began", "a key 6"}));
}

// A second press without a release in between cancels the first touch before the new one begins,
// so each "began" is closed exactly once and the release ends just the second touch.
TEST(TouchDispatch, NewPressCancelsTheTouchStillClaimed) {
    Harness h;
    Log log;
    lmtest::runWith(h, Listener::make(&log, "layer", true));
    h.down({1, 1});
    h.down({5, 5});
    h.up({5, 5});
    EXPECT_EQ(log, (Log{"layer began", "layer cancelled", "layer began", "layer ended"}));
}

TEST(TouchDispatch, TouchCarriesSceneLocationAndDelta) {
    Harness h;
    auto root = Layer::create();
    lmtest::runWith(h, root);
    std::vector<Vec2> seen, deltas;
    auto l = std::make_shared<TouchListener>();
    l->onTouchBegan = [&](Touch& t) {
        seen.push_back(t.getLocation());
        return true;
    };
    l->onTouchMoved = [&](Touch& t) { deltas.push_back(t.getDelta()); };
    // Records where the touch began, not where it ended: the drag finishes at x = 160, yet this
    // must still give 100.
    l->onTouchEnded = [&](Touch& t) { seen.push_back(t.start); };
    h.engine().events().addTouchListener(l, root.get());
    // 60 points over 0.05 s is three frames at 60 a second, so each move reports a delta of 20
    // points, measured from the previous move and not from the start.
    h.drag({100, 100}, {160, 100}, 0.05);  // three frames
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Vec2{100, 100}));
    EXPECT_EQ(seen[1], (Vec2{100, 100}));
    ASSERT_EQ(deltas.size(), 3u);
    for (const Vec2& d : deltas) EXPECT_NEAR(d.x, 20.f, 1e-3);
}

// "deaf" has touch enabled but no keyboard, so it must log nothing. Switching the keyboard off
// while the scene runs takes effect on the next key.
TEST(KeyDispatch, BackAndBackspaceReachKeyboardLayersOnly) {
    Harness h;
    Log log;
    auto listening = Listener::make(&log, "listening");
    listening->setKeyboardEnabled(true);
    auto deaf = Listener::make(&log, "deaf");
    listening->addChild(deaf);
    lmtest::runWith(h, listening);
    h.key("back");
    h.key(KeyCode::Backspace);
    EXPECT_EQ(log, (Log{"listening key 6", "listening key 7"}));

    log.clear();
    listening->setKeyboardEnabled(false);
    h.key("back");
    EXPECT_TRUE(log.empty());
}

// Names match without regard to case, and "escape" shares the code of "back". Letters and digits
// match as single characters, so "aa" gives None and not A.
TEST(KeyDispatch, NamesMapToCodes) {
    const std::vector<std::pair<std::string, KeyCode>> cases = {
        {"back", KeyCode::Back},   {"BACK", KeyCode::Back},     {"escape", KeyCode::Back},
        {"backspace", KeyCode::Backspace}, {"enter", KeyCode::Enter}, {"f11", KeyCode::F11},
        {"a", KeyCode::A},         {"Z", KeyCode::Z},           {"7", KeyCode::Num7},
        {"", KeyCode::None},       {"nonsense", KeyCode::None}, {"aa", KeyCode::None},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(keyCodeFromName(name), code) << "'" << name << "'";
    // Pins the number itself, because the key lines logged in the tests above are compared as text
    // containing 6.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
}
