// The children of one device: the first profile, up to six, switching and
// removing with their answers, and the names of the items answered.
#include <gtest/gtest.h>

#include <string>

#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "support/harness.h"

namespace {

// The harness is a member, so it is built before SetUp and destroyed after TearDown, and both
// resets run while it is alive.
class LearnerTest : public ::testing::Test {
protected:
    void SetUp() override { Learner::reset(); }
    void TearDown() override { Learner::reset(); }
    test::Harness h;
};

TEST_F(LearnerTest, TheFirstStartHasAnak1AndUpToSixChildrenWithTheirOwnNamesAndAvatars) {
    auto all = Learner::profiles();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "Anak 1");
    EXPECT_EQ(all[0].avatar, 0);
    EXPECT_EQ(Learner::current().id, all[0].id);
    EXPECT_STREQ(Learner::store().kind(), "sqlite");
    // Adds five children to the one already there. addProfile() returns the new id, and 0 stands
    // for a refusal, so no real id may be 0.
    for (int i = 2; i <= 6; ++i) EXPECT_NE(Learner::addProfile(), 0) << i;
    EXPECT_EQ(Learner::addProfile(), 0) << "a seventh";
    all = Learner::profiles();
    ASSERT_EQ(all.size(), 6u);
    // Names count from 1 and avatars from 0: the third child is "Anak 3" with avatar 2.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i].name, "Anak " + std::to_string(i + 1));
        EXPECT_EQ(all[i].avatar, i);
    }
    // A freed name and avatar are given again.
    ASSERT_TRUE(Learner::removeProfile(all[2].id));
    // all[2] was "Anak 3" with avatar 2, the only gap, so the new child gets both. It is still
    // listed last, which is why the checks look at back().
    const int64_t again = Learner::addProfile();
    EXPECT_EQ(Learner::profiles().back().name, "Anak 3");
    EXPECT_EQ(Learner::profiles().back().avatar, 2);
    EXPECT_TRUE(Learner::renameProfile(again, "Aisyah"));
    EXPECT_FALSE(Learner::renameProfile(again, ""));
    EXPECT_TRUE(Learner::setAvatar(again, 5));
    // Six avatars, 0 to 5, so 6 is the first value refused. The checks below also show that a
    // refused name or avatar leaves the earlier one in place.
    EXPECT_FALSE(Learner::setAvatar(again, 6));
    EXPECT_EQ(Learner::profiles().back().name, "Aisyah");
    EXPECT_EQ(Learner::profiles().back().avatar, 5);
}

TEST_F(LearnerTest, AnswersGoToTheChosenChildAndLeaveWithThatChild) {
    const int64_t first = Learner::current().id;
    const int64_t second = Learner::addProfile();
    Learner::answer("Play1", "5", "5", true, 3);
    ASSERT_TRUE(Learner::choose(second));
    // An unknown id is refused and the choice stays with the second child: both answers that
    // follow are counted there.
    EXPECT_FALSE(Learner::choose(999));
    Learner::answer("Play1", "6", "7", false, 3);
    Learner::answer("Play1", "6", "6", true, 3);
    EXPECT_EQ(Learner::store().answers(first).size(), 1u);
    // The wrong answer is stored as well as the right one, so the count is 2.
    EXPECT_EQ(Learner::store().answers(second).size(), 2u);

    // The choice outlives the run.
    Learner::reset();
    // reset() dropped what was held in memory, so the choice must have come back from the store.
    EXPECT_EQ(Learner::current().id, second);

    ASSERT_TRUE(Learner::removeProfile(second));
    EXPECT_TRUE(Learner::store().answers(second).empty());
    EXPECT_EQ(Learner::current().id, first) << "the child removed was the chosen one";
    EXPECT_FALSE(Learner::removeProfile(first)) << "the last child stays";
    // Removing one child takes only that child's answers; the first child still has its own.
    EXPECT_EQ(Learner::store().answers(first).size(), 1u);
}

TEST_F(LearnerTest, ItemsAreNamedFromTheirSoundsAndLetters) {
    // The folder gives the ending and the file number the letter, 1 to 28: "sound/Kasratain/9.mp3"
    // becomes "9in", while the plain hijaiyah folder adds nothing. A sound outside these folders,
    // a number past 28, a leading zero or a name that is not a number gives an empty item.
    const std::vector<std::pair<std::string, std::string>> sounds = {
        {"sound/hijaiyah/5.mp3", "5"},    {"sound/Fathah/28.mp3", "28a"},   {"sound/Kasrah/1.mp3", "1i"},
        {"sound/Dummah/12.mp3", "12u"},   {"sound/Fathatain/3.mp3", "3an"}, {"sound/Kasratain/9.mp3", "9in"},
        {"sound/Dummatain/27.mp3", "27un"}, {"sound/touch.mp3", ""},        {"sound/hijaiyah/29.mp3", ""},
        {"sound/hijaiyah/05.mp3", ""},    {"sound/Fathah/x.mp3", ""},
    };
    for (const auto& [path, item] : sounds) EXPECT_EQ(Learner::itemOfSound(path), item) << path;
    // The same item names built from numbers: letter 10 with mark 1 is "10a", with mark 5 "10in".
    EXPECT_EQ(Learner::markItem(10, 1), "10a");
    EXPECT_EQ(Learner::markItem(10, 5), "10in");
    // Letters are numbered from 1, so 0 is free to mean that the text does not start with a known
    // letter, as for "b" and the empty text below.
    EXPECT_EQ(tables::letterOfText("\u0627"), 1);
    EXPECT_EQ(tables::letterOfText("\u0643"), 22);   // kaf
    EXPECT_EQ(tables::letterOfText("\u062F\u0627"), 8);  // dal with an alif after it
    EXPECT_EQ(tables::letterOfText("\u0648"), 26);   // wau before ha
    EXPECT_EQ(tables::letterOfText("\u064A"), 28);
    EXPECT_EQ(tables::letterOfText("b"), 0);
    EXPECT_EQ(tables::letterOfText(""), 0);
}

}  // namespace

#include "shell/MainMenu.h"
#include "shell/ProfileChooser.h"

namespace {

TEST_F(LearnerTest, TheMainMenusAvatarOpensEveryChildAndATapChoosesOne) {
    const int64_t second = Learner::addProfile();
    ASSERT_TRUE(Learner::renameProfile(second, "Budi"));
    h.run(MainMenu::createScene());
    h.advance(1.0);
    // The pictures count from 1 and the avatars from 0, so the first child's avatar 0 is 1.png and
    // the second child's avatar 1 is 2.png.
    ASSERT_NE(h.findImage("menu/avatar/1.png"), nullptr);
    ASSERT_NE(h.findText("Anak 1"), nullptr);
    ASSERT_TRUE(h.tapName("avatar"));
    h.frames(1);
    // The entries are named by profile id, so the rename to "Budi" does not affect the lookup.
    ASSERT_NE(h.findName("profil_" + std::to_string(second)), nullptr);
    ASSERT_TRUE(h.tapName("profil_" + std::to_string(second)));
    // Half a second lets the chooser close before the checks that it is gone and that the menu
    // shows the new child.
    h.advance(0.5);
    EXPECT_EQ(Learner::current().id, second);
    EXPECT_EQ(h.findName("profil_" + std::to_string(second)), nullptr) << "the chooser closed";
    EXPECT_NE(h.findText("Budi"), nullptr);
    EXPECT_NE(h.findImage("menu/avatar/2.png"), nullptr);

    // The back key closes an open chooser before it would ask to leave the app.
    ASSERT_TRUE(h.tapName("avatar"));
    h.frames(1);
    h.key(engine::KeyCode::Back);
    h.advance(0.5);
    // The menu is expected as the scene's first child; were something else put in front of it, the
    // cast would give null and the assertion below would stop the test.
    auto* menu = dynamic_cast<MainMenu*>(h.scene()->getChildren().front().get());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isExitBoxShown());
    EXPECT_EQ(h.findName("profil_" + std::to_string(second)), nullptr);
    // Closing with the back key chooses nobody: the child chosen before stays.
    EXPECT_EQ(Learner::current().id, second);
}

}  // namespace
