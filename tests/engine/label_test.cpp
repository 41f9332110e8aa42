// Labels: what reaches the text backend, the size that comes back, and
// rasterising once per change rather than once per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// Relative to the search paths; the label resolves it to a full path before the backend sees it.
constexpr const char* kFont = "widgets/stub_font.ttf";

// Answers every request with a picture 10 points wide per character of the
// longest line and `fontSize` high per line, and remembers the requests.
struct Requests {
    // Text and style of each render call, in the order of the calls.
    std::vector<std::pair<std::string, TextStyle>> calls;
};

// The engine takes ownership of the backend, so the requests live in a shared object that the test
// can still read.
class CountingText : public TextRasterizer {
public:
    explicit CountingText(std::shared_ptr<Requests> r) : r_(std::move(r)) {}
    const char* name() const override { return "counting"; }
    // The request is recorded before the font check, so refused fonts count as calls too. For
    // "Lanjut\nbermain" at size 20 the longest line has 7 characters and there are 2 lines, which
    // gives 70 x 40. An empty text gives width 0.
    TexturePtr render(const std::string& utf8, const TextStyle& style) override {
        r_->calls.push_back({utf8, style});
        if (style.fontPath.find(".ttf") == std::string::npos) return nullptr;  // not a font
        size_t longest = 0, current = 0, lines = 1;
        for (char c : utf8) {
            if (c == '\n') {
                ++lines;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        return std::make_shared<Texture>(static_cast<int>(10 * longest),
                                         static_cast<int>(style.fontSize) * static_cast<int>(lines), "");
    }

private:
    std::shared_ptr<Requests> r_;
};

// `requests` must be declared before `h`: members are initialised in order, and the lambda that
// configures the harness copies the pointer.
struct LabelHarness {
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    Harness h{[this] {
        test::HarnessConfig c;
        c.backends = [r = requests](EngineConfig& ec) { ec.text = std::make_unique<CountingText>(r); };
        return c;
    }()};
};

}  // namespace

// "Pilih Level" has 11 characters, so the stub returns 110 x 75. The outline does not enlarge it,
// because the stub ignores outlines and the label takes the picture's size as it comes.
TEST(Label, SizeIsTheRenderedPictureAndTheStyleReachesTheBackend) {
    LabelHarness t;
    auto l = Label::createWithTTF("Pilih Level", kFont, 75, {}, TextHAlign::Center, TextVAlign::Center);
    ASSERT_TRUE(l);
    l->enableOutline({255, 255, 255, 255}, 5);
    l->setTextColor({255, 0, 0, 255});
    EXPECT_EQ(l->getContentSize(), Size(110, 75));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(l->text(), "Pilih Level");

    ASSERT_FALSE(t.requests->calls.empty());
    // The last request is the one to inspect, since outline and colour were set after creation and
    // earlier requests lack them.
    const TextStyle& s = t.requests->calls.back().second;
    EXPECT_EQ(s.fontPath, std::string(LM_TEST_DATA) + "/" + kFont) << "the full path, found through the search paths";
    EXPECT_EQ(s.fontSize, 75.f);
    EXPECT_EQ(s.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(s.outlineColor, Color4B(255, 255, 255, 255));
    EXPECT_EQ(s.outlineWidth, 5);
    EXPECT_EQ(s.hAlign, TextHAlign::Center);
    EXPECT_EQ(s.vAlign, TextVAlign::Center);
}

TEST(Label, MultiLineTextAndABoxGoToTheBackendWhole) {
    LabelHarness t;
    auto l = Label::createWithTTF("Lanjut\nbermain", kFont, 20, {300, 90}, TextHAlign::Right, TextVAlign::Bottom);
    ASSERT_EQ(t.requests->calls.size(), 1u);
    EXPECT_EQ(t.requests->calls[0].first, "Lanjut\nbermain");
    EXPECT_EQ(t.requests->calls[0].second.dimensions, Size(300, 90));
    // The content size follows the returned picture, 70 x 40, and not the 300 x 90 box that was
    // asked for.
    EXPECT_EQ(l->getContentSize(), Size(70, 40));
    l->setDimensions(0, 0);
    EXPECT_EQ(t.requests->calls.back().second.dimensions, Size(0, 0));
}

// Rendering happens at the change itself: the counts are checked right after the setters, with no
// frame or draw in between.
TEST(Label, RasterisesOncePerChangeNotPerFrame) {
    LabelHarness t;
    auto l = Label::createWithTTF("0", kFont, 40);
    lmtest::runWith(t.h, l);
    t.h.advance(1.0);
    for (int i = 0; i < 5; ++i) lmtest::drawCalls(*l);
    EXPECT_EQ(t.requests->calls.size(), 1u) << "frames and draws reuse the picture";

    // Setting what is already there renders nothing new.
    l->setString("0");
    l->setTextColor(l->getTextColor());
    l->setAlignment(TextHAlign::Left, TextVAlign::Top);
    // Width 0 with the present colour equals the style as it stands, so it must not count as a
    // change.
    l->enableOutline(l->getStyle().outlineColor, 0);
    EXPECT_EQ(t.requests->calls.size(), 1u);

    // Each real change renders once, with the new value.
    l->setString("10");
    EXPECT_EQ(t.requests->calls.size(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(20, 40));
    l->setTextColor({0, 0, 0, 255});
    l->enableOutline({0, 0, 0, 255}, 5);
    l->setAlignment(TextHAlign::Center);
    l->setFontSize(60);
    // Two requests so far plus one each for colour, outline, alignment and font size make six;
    // setters are not gathered into one render.
    EXPECT_EQ(t.requests->calls.size(), 6u);
    EXPECT_EQ(t.requests->calls.back().second.fontSize, 60.f);
    EXPECT_EQ(t.requests->calls.back().first, "10");
    EXPECT_EQ(l->getContentSize(), Size(20, 60));
}

TEST(Label, DrawsItsPictureOverItsContentWithItsDisplayedColour) {
    LabelHarness t;
    auto l = Label::createWithTTF("abc", kFont, 30);
    l->setPosition(100, 100);
    l->setOpacity(51);
    auto calls = lmtest::drawCalls(*l);
    ASSERT_EQ(calls.size(), 1u);
    // Three characters at size 30 give a 30 x 30 picture, and with the anchor in the middle it
    // reaches from 85 to 115 around (100, 100).
    EXPECT_EQ(calls[0].pixelBounds(), Rect(85, 85, 30, 30));
    EXPECT_EQ(calls[0].color.a, 51);
}

// Neither case makes creation fail: the label exists with size 0 x 0, draws nothing and keeps its
// text. The missing font is warned about once; the empty text gives no warning.
TEST(Label, EmptyTextOrAMissingFontLeavesAnEmptyLabel) {
    LabelHarness t;
    auto empty = Label::createWithTTF("", kFont, 30);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_TRUE(lmtest::drawCalls(*empty).empty());
    // An empty label is not stuck that way, as the next text renders normally: 2 characters at
    // size 30 give 20 x 30.
    empty->setString("ab");
    EXPECT_EQ(empty->getContentSize(), Size(20, 30));

    auto noFont = Label::createWithTTF("abc", "fonts/missing.ttf", 30);
    ASSERT_TRUE(noFont);
    EXPECT_EQ(noFont->getContentSize(), Size(0, 0));
    EXPECT_TRUE(lmtest::drawCalls(*noFont).empty());
    EXPECT_EQ(noFont->text(), "abc");
    const auto w = lmtest::warnings(t.h);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(lmtest::contains(w[0], "fonts/missing.ttf"));
}

TEST(Label, AFileTheBackendRefusesAsAFontLeavesTheLabelEmptyUntilAGoodFont) {
    LabelHarness t;
    // The stub returns null for this path because it lacks ".ttf", which leaves the label without
    // a picture.
    auto l = Label::createWithTTF("abc", "widgets/dot8.png", 30);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_TRUE(lmtest::drawCalls(*l).empty());
    // The text was kept through the refusal, so a usable font alone brings the label to 30 x 30.
    l->setFontFile(kFont);
    EXPECT_EQ(l->getContentSize(), Size(30, 30));
}
