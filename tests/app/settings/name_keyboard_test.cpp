// The on-screen keyboard for names, tapped as a parent would: words start
// with a capital, the old name is replaced by the first letter, backspace,
// the limit, the empty name, "Batal", a hardware keyboard, double taps, and
// the screen below that waits while it is open.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "settings/NameKeyboard.h"
#include "shell/MyAudioManager.h"
#include "support/harness.h"

namespace {

class NameKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { MyAudioManager::resetForTesting(); }

    // A screen with a button in the middle, and the keyboard over it.
    void open(const std::string& name, bool mayBeEmpty = false) {
        auto scene = engine::Scene::create();
        auto screen = engine::Layer::create();
        auto below = engine::Button::create("menu/keyboard/key.png");
        below->setName("below");
        below->setPosition(640.f, 384.f);
        below->addClickEventListener([this](engine::Node*) { ++belowClicks; });
        screen->addChild(below);
        scene->addChild(screen);
        NameKeyboard::Definition def;
        def.title = "Nama anak";
        def.name = name;
        def.mayBeEmpty = mayBeEmpty;
        def.onDone = [this](const std::string& n) { done.push_back(n); };
        def.onCancel = [this] { ++cancels; };
        auto keyboard = NameKeyboard::create(def);
        kb = keyboard.get();
        scene->addChild(keyboard);
        h.run(scene);
        h.advance(0.3);  // it has come in
    }
    void tapKeys(const std::vector<std::string>& names) {
        for (const auto& n : names) ASSERT_TRUE(h.tapName(n)) << n;
    }
    std::string shown() const {
        auto* label = dynamic_cast<engine::Label*>(h.findName("kb_teks"));
        return label ? label->getString() : "<none>";
    }
    std::string counter() const {
        auto* label = dynamic_cast<engine::Label*>(h.findName("kb_jumlah"));
        return label ? label->getString() : "<none>";
    }
    test::Harness h;
    NameKeyboard* kb = nullptr;
    std::vector<std::string> done;
    int cancels = 0;
    int belowClicks = 0;
};

TEST_F(NameKeyboardTest, WordsStartWithACapitalAndMarksOnlyFollowALetter) {
    struct Case {
        std::vector<std::string> keys;
        std::string typed;
    } cases[] = {
        {{"kb_S", "kb_I", "kb_T", "kb_I", "kb_spasi", "kb_N", "kb_U", "kb_R"}, "Siti Nur"},
        // No space, apostrophe or hyphen to start, nor two together.
        {{"kb_spasi", "kb_kutip", "kb_strip", "kb_M", "kb_A", "kb_kutip", "kb_kutip", "kb_R", "kb_U", "kb_F"}, "Ma'ruf"},
        {{"kb_A", "kb_B", "kb_D", "kb_U", "kb_L", "kb_strip", "kb_spasi", "kb_R", "kb_A"}, "Abdul-Ra"},
        {{"kb_A", "kb_spasi", "kb_spasi", "kb_2", "kb_B"}, "A 2b"},
    };
    for (const auto& c : cases) {
        open("");
        tapKeys(c.keys);
        EXPECT_EQ(kb->typedText(), c.typed);
        EXPECT_EQ(shown(), c.typed);
    }
    // The keys show the case they type next.
    auto* q = dynamic_cast<engine::Label*>(h.findName("kb_Q")->getChildByName("huruf"));
    EXPECT_EQ(q->getString(), "q");
    ASSERT_TRUE(h.tapName("kb_spasi"));
    EXPECT_EQ(q->getString(), "Q");
}

TEST_F(NameKeyboardTest, TheOldNameIsChosenSoTheFirstLetterReplacesIt) {
    open("Anak 2");
    EXPECT_TRUE(kb->isChosen());
    EXPECT_EQ(shown(), "Anak 2");
    ASSERT_TRUE(h.tapName("kb_spasi"));  // cannot start a name: the old one stays
    EXPECT_EQ(kb->typedText(), "Anak 2");
    tapKeys({"kb_B", "kb_U", "kb_D", "kb_I"});
    EXPECT_EQ(kb->typedText(), "Budi");

    // A tap on the field keeps the old name to type on; backspace then takes one letter.
    open("Anak 2");
    tapKeys({"kb_nama", "kb_hapus", "kb_3"});
    EXPECT_EQ(kb->typedText(), "Anak 3");

    // Backspace on the chosen name clears it; on an empty field it does nothing.
    open("Anak 2");
    tapKeys({"kb_hapus", "kb_hapus"});
    EXPECT_EQ(kb->typedText(), "");
    EXPECT_EQ(counter(), "0/16");

    // A name from elsewhere loses a whole letter at a time, never half of one.
    open("Bu Ren\xC3\xA9");
    tapKeys({"kb_nama", "kb_hapus"});
    EXPECT_EQ(kb->typedText(), "Bu Ren");
}

TEST_F(NameKeyboardTest, AtSixteenLettersTheTypingKeysRestUntilOneIsTakenBack) {
    open("");
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(h.tapName("kb_M"));
    EXPECT_EQ(kb->typedText(), "M" + std::string(15, 'm'));
    EXPECT_EQ(counter(), "16/16");
    auto* m = dynamic_cast<engine::Button*>(h.findName("kb_M"));
    EXPECT_FALSE(m->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::Button*>(h.findName("kb_spasi"))->isEnabled());
    h.tapName("kb_M");
    h.key("a");
    EXPECT_EQ(kb->typedText().size(), 16u);
    ASSERT_TRUE(h.tapName("kb_hapus"));
    EXPECT_TRUE(m->isEnabled());
    ASSERT_TRUE(h.tapName("kb_A"));
    ASSERT_TRUE(h.tapName("kb_selesai"));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], "M" + std::string(14, 'm') + "a");
}

TEST_F(NameKeyboardTest, SelesaiKeepsTheNameOnceAndAnEmptyOneIsAskedFor) {
    open("");
    tapKeys({"kb_selesai", "kb_spasi", "kb_selesai"});
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(kb->isOpen());
    EXPECT_EQ(counter(), "Tulis nama dulu");
    // Trailing spaces go; a double tap keeps the name once.
    tapKeys({"kb_A", "kb_L", "kb_I", "kb_spasi"});
    engine::Node* selesai = h.findName("kb_selesai");
    ASSERT_TRUE(h.tapNode(selesai));
    h.tapNode(selesai);
    EXPECT_EQ(done, std::vector<std::string>{"Ali"});
    EXPECT_FALSE(kb->isOpen());
    EXPECT_EQ(h.findName("kb_A"), nullptr) << "hidden at once";
    h.frames(1);
    EXPECT_EQ(h.scene()->getChildByName("keyboard"), nullptr) << "gone by the next frame";

    // Where no name is allowed, clearing it is an answer too.
    done.clear();
    open("Pak Umar", true);
    tapKeys({"kb_hapus", "kb_selesai"});
    EXPECT_EQ(done, std::vector<std::string>{""});
}

TEST_F(NameKeyboardTest, BatalKeepsNothingAndTheScreenBelowWaitsUntilItIsClosed) {
    open("Anak 1");
    tapKeys({"kb_X"});
    h.tap({640.f, 384.f});  // between two keys, over the button below: the keyboard keeps it
    h.tap({5.f, 5.f});      // the dimmed edge takes it too
    EXPECT_EQ(belowClicks, 0);
    ASSERT_TRUE(h.tapName("kb_batal"));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(h.tapName("below"));
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(NameKeyboardTest, AHardwareKeyboardTypesIntoItToo) {
    open("Anak 1");
    for (const char* k : {"s", "i", "t", "i", "space", "space", "a", "backspace", "n", "u", "r", "7", "space", "enter"})
        kb->keyReleased(engine::keyCodeFromName(k));
    EXPECT_EQ(done, std::vector<std::string>{"Siti Nur7"});

    open("Anak 1");
    kb->keyReleased(engine::KeyCode::X);
    kb->keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(done.size(), 1u) << "back keeps nothing new";
}

}  // namespace
