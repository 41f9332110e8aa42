// The parents' list of children: adding up to six, renaming on the
// on-screen keyboard or a hardware one, the next avatar on a tap, a removal that asks once more and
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
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(h.tapName("b_tambah"));
    h.frames(1);
    EXPECT_EQ(Learner::profiles().size(), 6u);
    EXPECT_EQ(h.findName("b_tambah"), nullptr) << "six is all: the button goes";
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
    EXPECT_FALSE(dynamic_cast<Profil*>(h.scene()->getChildren().front().get())->isRenaming());
}

TEST_F(ProfilTest, OnAPhoneTheNameIsTappedOnTheScreensKeyboard) {
    const int64_t child = Learner::profiles()[0].id;
    // The pencil opens it too; a double tap opens one keyboard.
    ASSERT_TRUE(h.tapName("ubah_" + id(0)));
    h.tapName("ubah_" + id(0));  // lands on a key of the keyboard coming in, and types nothing
    h.advance(0.3);
    EXPECT_EQ(h.scene()->getChildren().front()->getChildren().back()->getName(), "keyboard");
    for (const char* k : {"kb_F", "kb_A", "kb_T", "kb_I", "kb_M", "kb_A", "kb_H", "kb_hapus", "kb_spasi", "kb_2"})
        ASSERT_TRUE(h.tapName(k)) << k;
    ASSERT_TRUE(h.tapName("kb_selesai"));
    h.frames(1);
    EXPECT_EQ(Learner::profiles()[0].name, "Fatima 2");
    EXPECT_NE(h.findText("Fatima 2"), nullptr);
    EXPECT_EQ(h.findName("kb_selesai"), nullptr);

    // An empty name is refused: the keyboard asks, and "Batal" then keeps the old one.
    ASSERT_TRUE(h.tapName("nama_" + id(0)));
    h.advance(0.3);
    ASSERT_TRUE(h.tapName("kb_hapus"));
    ASSERT_TRUE(h.tapName("kb_selesai"));
    EXPECT_NE(h.findText("Tulis nama dulu"), nullptr);
    ASSERT_TRUE(h.tapName("kb_batal"));
    h.frames(1);
    EXPECT_EQ(Learner::profiles()[0].name, "Fatima 2");
    EXPECT_EQ(Learner::profiles()[0].id, child);

    // While it is open the screen's own buttons wait; back closes only the keyboard.
    ASSERT_TRUE(h.tapName("nama_" + id(0)));
    h.advance(0.3);
    h.tapName("b_tambah");
    h.tapName("b_back");
    EXPECT_EQ(Learner::profiles().size(), 1u);
    h.key("back");
    h.frames(1);
    EXPECT_EQ(h.rootClass(), "Profil");
    h.key("back");
    h.advance(1.0);
    EXPECT_EQ(h.rootClass(), "Setting");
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
