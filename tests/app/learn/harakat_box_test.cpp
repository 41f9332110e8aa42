// Harakat and tanwin in box mode: the vowel selectors move every grid mark
// and the card's letter, lock letter taps for half a second, and the tanwin
// grid places two of its marks apart from the harakat grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar4.h"
#include "learn/Belajar6.h"
#include "shell/HijaiyahTables.h"

namespace {

// Reads the box-mode scene through what is on screen, so the tests need no access to its members.
// A panel mark is matched to its letter by position alone: entry j of gridMarks() belongs to
// letter(j + 1).
class BoxTest : public learn_test::LearnTest {
protected:
    // The grid marks showing now, by letter (children of the panel).
    std::vector<engine::Node*> gridMarks() {
        std::vector<engine::Node*> out;
        // The parent check leaves out a mark hung on the card, which may show the same picture.
        // The rfind call with position 0 is a prefix test. The order of nodesOnScreen() is kept,
        // and callers index by it.
        for (engine::Node* n : h.nodesOnScreen()) {
            if (n->getParent() && n->getParent()->picturePath() == "belajar/box3.png" &&
                n->picturePath().rfind("belajar/harakat/", 0) == 0) {
                out.push_back(n);
            }
        }
        return out;
    }
    // Takes the first match: once a card has shown a letter, the same picture can be on screen
    // twice.
    engine::Node& letter(int n) { return node(tables::letterPicture(n)); }
    engine::Node& card() { return node("belajar/box1.png"); }
    engine::Node* cardLetter() {
        // Looks at direct children only. The tests use the result unchecked, so they tap a letter
        // first to give the card its picture.
        for (const auto& child : card().getChildren())
            if (child->picturePath().rfind("gameplay/hijaiyah/", 0) == 0) return child.get();
        return nullptr;
    }
};

TEST_F(BoxTest, ANewSceneShowsFathahOnEveryLetterAndTheFirstSelectorChosen) {
    open(Belajar4::createScene());
    const auto marks = gridMarks();
    ASSERT_EQ(marks.size(), 28u);
    for (engine::Node* m : marks) EXPECT_EQ(m->picturePath(), "belajar/harakat/1a.png");
    EXPECT_EQ(named("selector0").picturePath(), "belajar/box_harakat1.png");
    EXPECT_EQ(named("selector1").picturePath(), "belajar/box_harakat2.png");
}

TEST_F(BoxTest, KasrahMovesEveryGridMarkBelowItsLetterAndTheCardLetterUp) {
    open(Belajar4::createScene());
    h.tapNode(&letter(2));
    h.advance(0.1);
    const float fathahY = cardLetter()->getPositionY();
    // Together with the 0.1 s above this outlasts the card, which would otherwise swallow the
    // second tap on letter 2.
    h.advance(2.0);

    h.clearEvents();
    tapNamed("selector1");
    EXPECT_EQ(named("selector1").picturePath(), "belajar/box_harakat1.png");
    EXPECT_EQ(named("selector0").picturePath(), "belajar/box_harakat2.png");
    const auto marks = gridMarks();
    ASSERT_EQ(marks.size(), 28u);
    for (int j = 0; j < 28; ++j) {
        EXPECT_EQ(marks[static_cast<size_t>(j)]->picturePath(), "belajar/harakat/2a.png");
        EXPECT_LT(marks[static_cast<size_t>(j)]->getPositionY(), letter(j + 1).getPositionY())
            << "letter " << j + 1;
    }

    // Passes the half-second lock set by the selector tap. The same letter is tapped again so that
    // the 50 units below come from the vowel alone.
    h.advance(0.6);
    h.tapNode(&letter(2));
    EXPECT_FLOAT_EQ(cardLetter()->getPositionY() - fathahY, 50.0f);
    EXPECT_EQ(timesPlayed("sound/Kasrah/2.mp3"), 1);
    EXPECT_NE(h.findText("bi"), nullptr);
}

TEST_F(BoxTest, ALetterTapWithinHalfASecondOfASelectorTapIsIgnored) {
    open(Belajar4::createScene());
    tapNamed("selector2");
    h.advance(0.3);
    h.tapNode(&letter(4));
    EXPECT_EQ(timesPlayed("sound/Dummah/4.mp3"), 0);
    // Now 0.55 s after the selector tap. The ignored tap at 0.3 s must not have renewed the lock,
    // or this one would be lost too.
    h.advance(0.25);
    h.tapNode(&letter(4));
    EXPECT_EQ(timesPlayed("sound/Dummah/4.mp3"), 1);
}

TEST_F(BoxTest, AVowelChosenInAutomaticModeSoundsFromTheNextStep) {
    open(Belajar4::createScene());
    h.clearEvents();
    tap("belajar/b_otomatis1.png");
    // Steps fall 2 s apart, so letter 1 has just sounded at 2.0 s. The selector tap at 2.1 s
    // leaves it alone and changes letter 2, due at 4.0 s.
    h.advance(2.1);
    EXPECT_EQ(timesPlayed("sound/Fathah/1.mp3"), 1);
    tapNamed("selector1");
    h.advance(2.0);
    EXPECT_EQ(timesPlayed("sound/Kasrah/2.mp3"), 1);
    EXPECT_EQ(timesPlayed("sound/Fathah/2.mp3"), 0);
    EXPECT_FLOAT_EQ(card().getScale(), 0.0f);  // the card stays hidden
}

struct OffsetCase {
    const char* scene;
    std::shared_ptr<engine::Scene> (*make)();
    int letter;
    engine::Vec2 fromLetter;  // dummah mark position relative to its letter
};

// Pairs the twins letter by letter: alif differs in y (60 against 63), ghain in x (-10 against
// -16), and ba is the control that both place alike.
const OffsetCase kOffsets[] = {
    {"Belajar4", &Belajar4::createScene, 1, {0, 60}},    {"Belajar6", &Belajar6::createScene, 1, {0, 63}},
    {"Belajar4", &Belajar4::createScene, 19, {-10, 60}}, {"Belajar6", &Belajar6::createScene, 19, {-16, 60}},
    {"Belajar4", &Belajar4::createScene, 2, {0, 38}},    {"Belajar6", &Belajar6::createScene, 2, {0, 38}},
};

class DummahOffsetTest : public BoxTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(DummahOffsetTest, EachTwinPlacesTheDummahMarkByItsOwnTable) {
    const OffsetCase& c = GetParam();
    open(c.make());
    tapNamed("selector2");
    const auto marks = gridMarks();
    ASSERT_EQ(marks.size(), 28u);
    // Letters count from 1 and marks from 0: for letter 19 this is marks[18] minus letter(19),
    // expected at (-16, 60) in Belajar6.
    const engine::Vec2 d =
        marks[static_cast<size_t>(c.letter - 1)]->getPosition() - letter(c.letter).getPosition();
    EXPECT_FLOAT_EQ(d.x, c.fromLetter.x);
    EXPECT_FLOAT_EQ(d.y, c.fromLetter.y);
}

// Each scene occurs three times in the table, so the letter joins the name to keep it unique, as
// in Belajar4Letter19.
INSTANTIATE_TEST_SUITE_P(AlifGhainAndBa, DummahOffsetTest, ::testing::ValuesIn(kOffsets), [](const auto& p) {
    return std::string(p.param.scene) + "Letter" + std::to_string(p.param.letter);
});

}  // namespace
