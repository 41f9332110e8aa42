// The parents' list of children: adding up to six, renaming from the
// keyboard, the next avatar on a tap, a removal that asks once more and
// takes the child's answers, and the way to each child's progress.
#include <gtest/gtest.h>

#include "settings/Kemajuan.h"
#include "settings/Profil.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"
#include "support/harness.h"

namespace {

class ProfilTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyAudioManager::resetForTesting();
        Learner::reset();
        h.run(Profil::createScene());
        h.frames(1);
    }
    void TearDown() override { Learner::reset(); }
    std::string id(int n) const { return std::to_string(Learner::profiles()[static_cast<size_t>(n)].id); }
    test::Harness h;
};

TEST_F(ProfilTest, ChildrenAreAddedUpToSixAndRenamedFromTheKeyboard) {
    EXPECT_EQ(h.findName("hapus_" + id(0)), nullptr) << "the only child cannot be removed";
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(h.tapName("b_tambah"));
    h.frames(1);
    EXPECT_EQ(Learner::profiles().size(), 6u);
    EXPECT_NE(h.findText("Anak 6"), nullptr);

    ASSERT_TRUE(h.tapName("nama_" + id(1)));
    for (const char* k : {"s", "i", "t", "i", "space", "space", "a", "backspace", "n", "u", "r", "space", "enter"})
        h.key(k);
    EXPECT_EQ(Learner::profiles()[1].name, "Siti Nur");
    EXPECT_NE(h.findText("Siti Nur"), nullptr);

    // Back while typing keeps the old name and stays on the screen.
    ASSERT_TRUE(h.tapName("nama_" + id(2)));
    h.key("x");
    h.key("back");
    h.frames(1);
    EXPECT_EQ(Learner::profiles()[2].name, "Anak 3");
    EXPECT_NE(dynamic_cast<Profil*>(h.scene()->getChildren().front().get()), nullptr);
}

TEST_F(ProfilTest, AvatarsTurnOverAndARemovalAsksOnceMoreAndTakesTheAnswers) {
    ASSERT_TRUE(h.tapName("b_tambah"));
    h.frames(1);
    const int64_t second = Learner::profiles()[1].id;
    ASSERT_TRUE(h.tapName("avatar_" + id(1)));
    EXPECT_EQ(Learner::profiles()[1].avatar, 2);
    ASSERT_TRUE(Learner::choose(second));
    Learner::answer("Play1", "4", "4", true, 3);
    ASSERT_EQ(Learner::store().answers(second).size(), 1u);

    ASSERT_TRUE(h.tapName("hapus_" + std::to_string(second)));
    h.frames(1);
    EXPECT_EQ(Learner::profiles().size(), 2u) << "asked once more first";
    ASSERT_TRUE(h.tapName("yakin_" + std::to_string(second)));
    h.frames(1);
    EXPECT_EQ(Learner::profiles().size(), 1u);
    EXPECT_TRUE(Learner::store().answers(second).empty());
    EXPECT_NE(Learner::current().id, second);

    ASSERT_TRUE(h.tapName("kemajuan_" + id(0)));
    EXPECT_EQ(Kemajuan::profile, Learner::profiles()[0].id);
    h.advance(1.0);
    EXPECT_NE(dynamic_cast<Kemajuan*>(h.scene()->getChildren().front().get()), nullptr);
}

}  // namespace
