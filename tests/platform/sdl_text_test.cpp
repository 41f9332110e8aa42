// Text through SDL_ttf: Arabic shaped right to left with its vowel marks,
// mixed lines cut into runs of one direction, outlines, boxes, lines.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "engine/label.h"
#include "engine/layer.h"
#include "sdl/sdl_renderer.h"
#include "sdl/sdl_text.h"
#include "support/harness.h"
#include "support/sdl_backends.h"

using engine::SdlTextRasterizer;
using engine::TextHAlign;
using engine::TextStyle;
using engine::TextVAlign;

namespace {

// Alpha of every pixel of an ARGB8888 surface, row by row.
struct Ink {
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;

    explicit Ink(SDL_Surface* s) {
        if (!s) return;
        w = s->w;
        h = s->h;
        alpha.resize(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                alpha[static_cast<size_t>(y * w + x)] =
                    static_cast<uint8_t>(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] >> 24);
        SDL_FreeSurface(s);
    }
    int at(int x, int y) const { return alpha[static_cast<size_t>(y * w + x)]; }
    // Inked pixels in columns [x0, x1) and rows [y0, y1).
    int count(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) > 64;
        return n;
    }
    int total() const { return count(0, w, 0, h); }
    // Mean column of the ink in rows [y0, y1).
    double meanX(int y0, int y1) const {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) > 64) {
                    sum += x;
                    ++n;
                }
        return n ? sum / n : -1;
    }
};

class SdlTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(video_.ok());
        ASSERT_FALSE(test::arabicFont().empty()) << "Amiri (fonts-hosny-amiri) is not installed";
        ASSERT_FALSE(test::latinFont().empty()) << "DejaVu Sans (fonts-dejavu-core) is not installed";
        renderer_ = engine::SdlRenderer::createOffscreen(64, 64);
        ASSERT_TRUE(renderer_);
        text_ = std::make_unique<SdlTextRasterizer>(*renderer_);
    }

    TextStyle arabic(float size = 64) {
        TextStyle s;
        s.fontPath = test::arabicFont();
        s.fontSize = size;
        return s;
    }
    TextStyle latin(float size = 32) {
        TextStyle s;
        s.fontPath = test::latinFont();
        s.fontSize = size;
        return s;
    }

    test::SdlVideo video_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<SdlTextRasterizer> text_;
};

}  // namespace

TEST_F(SdlTextTest, ArabicShapingIsAvailable) { EXPECT_TRUE(text_->rightToLeftShaping()); }

// Ba with fathah and ba with dummah: both inked, and the marks tell them apart.
TEST_F(SdlTextTest, HarakatGiveDifferentPictures) {
    Ink fathah(text_->renderSurface("\xD8\xA8\xD9\x8E", arabic()));  // بَ
    Ink dummah(text_->renderSurface("\xD8\xA8\xD9\x8F", arabic()));  // بُ
    Ink bare(text_->renderSurface("\xD8\xA8", arabic()));            // ب
    ASSERT_GT(fathah.total(), 0);
    ASSERT_GT(dummah.total(), 0);
    ASSERT_EQ(fathah.h, dummah.h);
    // The mark adds ink above the letter's own.
    EXPECT_GT(fathah.total(), bare.total());
    EXPECT_GT(dummah.total(), bare.total());
    int differing = 0;
    for (int y = 0; y < fathah.h; ++y)
        for (int x = 0; x < std::min(fathah.w, dummah.w); ++x)
            differing += (fathah.at(x, y) > 64) != (dummah.at(x, y) > 64);
    EXPECT_GT(differing, 20);
}

// A word reads right to left: alif-then-ba has the tall alif on the right,
// ba-then-alif on the left. Unshaped left-to-right text would swap them.
TEST_F(SdlTextTest, ArabicWordKeepsRightToLeftOrder) {
    Ink alifBa(text_->renderSurface("\xD8\xA7\xD8\xA8", arabic()));  // اب
    Ink baAlif(text_->renderSurface("\xD8\xA8\xD8\xA7", arabic()));  // با
    ASSERT_GT(alifBa.total(), 0);
    ASSERT_GT(baAlif.total(), 0);
    // The upper third of the line: only the alif's stroke reaches it.
    const int top = alifBa.h / 6, bottom = alifBa.h / 2;
    const double alifInFirst = alifBa.meanX(top, bottom) / alifBa.w;
    const double alifInSecond = baAlif.meanX(top, bottom) / baAlif.w;
    EXPECT_GT(alifInFirst, 0.6) << "alif of اب should be on the right";
    EXPECT_LT(alifInSecond, 0.4) << "alif of با should be on the left";
}

// Joined letters: the word is narrower than its letters drawn apart.
TEST_F(SdlTextTest, ArabicLettersJoin) {
    int joined = 0, h = 0, apart = 0;
    SDL_FreeSurface(text_->renderSurface("\xD8\xA8\xD8\xA8\xD8\xA8", arabic(), &joined, &h));  // ببب
    SDL_FreeSurface(text_->renderSurface("\xD8\xA8 \xD8\xA8 \xD8\xA8", arabic(), &apart, &h));
    EXPECT_LT(joined * 10, apart * 7);
}

TEST(SdlTextRuns, MixedLinesSplitIntoRunsInVisualOrder) {
    const std::string ba = "\xD8\xA8\xD9\x8E";  // بَ
    const std::string ta = "\xD8\xAA";          // ت
    struct Case {
        std::string line;
        std::vector<std::pair<std::string, bool>> runs;  // text, right to left
    };
    const Case cases[] = {
        {"Huruf", {{"Huruf", false}}},
        {ba, {{ba, true}}},
        {"Huruf " + ba, {{"Huruf ", false}, {ba, true}}},
        // Arabic first: the line runs right to left, so the Latin word is drawn left.
        {ba + " Ba", {{"Ba", false}, {ba + " ", true}}},
        // A space between two Arabic words stays in the Arabic run.
        {"A " + ba + " " + ta + " B", {{"A ", false}, {ba + " " + ta, true}, {" B", false}}},
        {"12 " + ba, {{"12 ", false}, {ba, true}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto runs = SdlTextRasterizer::splitRuns(c.line);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(c.line.substr(runs[k].begin, runs[k].end - runs[k].begin), c.runs[k].first) << k;
            EXPECT_EQ(runs[k].rtl, c.runs[k].second) << k;
        }
    }
}

// A mixed label draws both: the Latin word left of the Arabic one when the
// line starts in Latin.
TEST_F(SdlTextTest, MixedLabelDrawsBothScriptsInLineOrder) {
    TextStyle s = arabic(48);
    Ink mixed(text_->renderSurface("Il \xD8\xA7", s));   // "Il ا"
    Ink latinOnly(text_->renderSurface("Il", s));
    ASSERT_GT(mixed.total(), latinOnly.total());
    // The alif is the rightmost ink.
    int rightmost = -1;
    for (int x = 0; x < mixed.w; ++x)
        if (mixed.count(x, x + 1, 0, mixed.h) > 0) rightmost = x;
    EXPECT_GT(rightmost, latinOnly.w);
}

// Outline: the stroke in its colour around the fill in its own.
TEST_F(SdlTextTest, OutlineIsAStrokeUnderTheFill) {
    TextStyle s = latin(40);
    s.color = {255, 0, 0, 255};
    s.outlineColor = {0, 0, 255, 255};
    s.outlineWidth = 3;
    int w = 0, h = 0, plainW = 0, plainH = 0;
    SDL_Surface* surf = text_->renderSurface("I", s, &w, &h);
    ASSERT_TRUE(surf);
    TextStyle plain = s;
    plain.outlineWidth = 0;
    SDL_FreeSurface(text_->renderSurface("I", plain, &plainW, &plainH));
    EXPECT_EQ(w, plainW + 6);
    EXPECT_EQ(h, plainH + 6);
    int red = 0, blue = 0;
    // Along the middle row: blue, then red, then blue again.
    std::string pattern;
    const int y = h / 2;
    for (int x = 0; x < w; ++x) {
        const Uint32 p = static_cast<const Uint32*>(surf->pixels)[y * (surf->pitch / 4) + x];
        const int a = static_cast<int>(p >> 24), r = static_cast<int>((p >> 16) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        if (a < 200) continue;
        const char k = r > 200 && b < 60 ? 'r' : b > 200 && r < 60 ? 'b' : '?';
        red += k == 'r';
        blue += k == 'b';
        if (k != '?' && (pattern.empty() || pattern.back() != k)) pattern += k;
    }
    SDL_FreeSurface(surf);
    EXPECT_EQ(pattern, "brb");
    EXPECT_GT(red, 0);
    EXPECT_GE(blue, 4);
}

// Lines stack, and a box places the text by its alignment.
TEST_F(SdlTextTest, LinesStackAndBoxesAlign) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    SDL_FreeSurface(text_->renderSurface("Ba", latin(), &w1, &h1));
    SDL_FreeSurface(text_->renderSurface("Ba\nBa", latin(), &w2, &h2));
    EXPECT_EQ(w1, w2);
    EXPECT_GT(h2, h1 * 3 / 2);

    struct Case {
        TextHAlign h;
        TextVAlign v;
        double x, y;  // expected ink centre as a fraction of the box
    };
    const Case cases[] = {{TextHAlign::Left, TextVAlign::Top, 0.1, 0.15},
                          {TextHAlign::Center, TextVAlign::Center, 0.5, 0.5},
                          {TextHAlign::Right, TextVAlign::Bottom, 0.9, 0.85}};
    for (const auto& c : cases) {
        TextStyle s = latin(24);
        s.dimensions = {300, 200};
        s.hAlign = c.h;
        s.vAlign = c.v;
        int w = 0, h = 0;
        Ink ink(text_->renderSurface("Ba", s, &w, &h));
        ASSERT_EQ(w, 300);
        ASSERT_EQ(h, 200);
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (ink.at(x, y) > 64) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        ASSERT_GT(n, 0);
        EXPECT_NEAR(sx / n / w, c.x, 0.08);
        EXPECT_NEAR(sy / n / h, c.y, 0.1);
    }
}

// A box narrower than the text wraps it at spaces.
TEST_F(SdlTextTest, BoxWrapsLongTextAtSpaces) {
    TextStyle s = latin(24);
    int oneW = 0, oneH = 0;
    SDL_FreeSurface(text_->renderSurface("Belajar huruf hijaiyah", s, &oneW, &oneH));
    s.dimensions = {static_cast<float>(oneW) * 0.6f, 0};
    int w = 0, h = 0;
    Ink ink(text_->renderSurface("Belajar huruf hijaiyah", s, &w, &h));
    EXPECT_EQ(w, static_cast<int>(std::ceil(oneW * 0.6f)));
    EXPECT_GT(h, oneH * 3 / 2);
    EXPECT_GT(ink.count(0, w, h / 2, h), 0);
}

// Same text and style: the same picture; another text: another picture; a
// font that cannot be opened: none.
TEST_F(SdlTextTest, PicturesAreReusedUntilTextOrStyleChange) {
    auto a = text_->render("Ba", latin());
    auto b = text_->render("Ba", latin());
    auto c = text_->render("Ta", latin());
    TextStyle red = latin();
    red.color = {255, 0, 0, 255};
    auto d = text_->render("Ba", red);
    ASSERT_TRUE(a && c && d);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    TextStyle missing = latin();
    missing.fontPath = "no-such-font.ttf";
    EXPECT_EQ(text_->render("Ba", missing), nullptr);
    // Empty text still has a size (its box) and draws nothing.
    TextStyle boxed = latin();
    boxed.dimensions = {100, 40};
    auto e = text_->render("", boxed);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width(), 100);
    EXPECT_EQ(e->height(), 40);
}

// Through the engine's label on a running scene: the frame shows the marks,
// so "بَ" and "بُ" give different, inked pictures at the same place.
TEST(SdlTextLabel, HarakatShowThroughALabelOnScreen) {
    ASSERT_FALSE(test::arabicFont().empty());
    test::HarnessConfig config;
    config.frameSize = {320, 240};
    config.backends = &test::useSdlBackends;
    test::Harness h(config);
    h.director().setDesignResolutionSize(320, 240, engine::ResolutionPolicy::FixedWidth);
    auto scene = engine::Scene::create();
    auto label = engine::Label::createWithTTF("\xD8\xA8\xD9\x8E", test::arabicFont(), 96.f);  // بَ
    ASSERT_TRUE(label);
    label->setPosition(160, 120);
    engine::Label* raw = label.get();
    scene->addChild(label);
    h.run(scene);

    const auto frame = [&] {
        std::vector<uint8_t> rgba;
        int w = 0, hh = 0;
        h.engine().renderer().keepNextFrame();
        h.drawFrame();
        EXPECT_TRUE(h.engine().renderer().readPixels(rgba, w, hh));
        return rgba;
    };
    const auto inked = [](const std::vector<uint8_t>& rgba) {
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 128;  // white text on black
        return n;
    };
    const auto fathah = frame();
    EXPECT_GT(raw->getContentSize().width, 0.f);
    raw->setString("\xD8\xA8\xD9\x8F");  // بُ
    const auto dummah = frame();
    ASSERT_EQ(fathah.size(), dummah.size());
    EXPECT_GT(inked(fathah), 100);
    EXPECT_GT(inked(dummah), 100);
    int differing = 0;
    for (size_t i = 0; i < fathah.size(); i += 4) differing += (fathah[i] > 128) != (dummah[i] > 128);
    EXPECT_GT(differing, 20);
}

// Text no label should ever get (a word 5 000 letters long, 200 000 letters
// in words, thousands of lines): the picture stays within the hard limit a
// side, is made in moments, and still shows the text's start.
TEST_F(SdlTextTest, NoLabelPictureIsLargerThanTheHardLimit) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += std::string(5000, 'm') + " ";
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "baris\n";
    TextStyle boxed = latin(40);
    boxed.dimensions = {600.f, 0.f};  // wrapped in a box, as a title panel does
    const struct {
        const char* name;
        std::string text;
        TextStyle style;
    } cases[] = {{"one long word", std::string(5000, 'm'), latin(40)},
                 {"200 000 letters in words", words, latin(40)},
                 {"the same wrapped", words, boxed},
                 {"thousands of lines", lines, latin(40)},
                 {"a box asked larger", "ba", [&] {
                      TextStyle s = latin(40);
                      s.dimensions = {100000.f, 100000.f};
                      return s;
                  }()}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        Ink ink(text_->renderSurface(c.text, c.style));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(ink.w, 0) << c.name;
        EXPECT_LE(ink.w, engine::kMaxTextPixels) << c.name;
        EXPECT_LE(ink.h, engine::kMaxTextPixels) << c.name;
        EXPECT_GT(ink.count(0, std::min(ink.w, 200), 0, std::min(ink.h, 100)), 0) << c.name << ": the start is drawn";
        EXPECT_LT(seconds, 20.0) << c.name;  // a guard against a hang, not a speed target
    }
}
