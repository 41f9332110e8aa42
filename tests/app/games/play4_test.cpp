// Drag the harakat: the data file reader and what it leaves out, the slots
// that take each mark, scoring, the next question, the clock, the end of the
// game and the way back.
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <string>

#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/sprite.h"
#include "game_test_support.h"
#include "games/Play4.h"
#include "games/Result.h"

namespace {

namespace fs = std::filesystem;
using gametest::GameTest;
using gametest::labelIn;

// The tag is a long long so that a test can write numbers that do not fit an int. The text goes
// into the XML unescaped and must hold no markup characters.
std::string entry(const std::string& teks, long long tag) {
    return "<dict><key>teks</key><string>" + teks + "</string><key>tag</key><integer>" + std::to_string(tag) +
           "</integer></dict>";
}
// The entries are ready-made XML, joined by the caller, so a test can slip in broken ones beside
// those from entry().
std::string question(const std::string& title, const std::string& entries) {
    return "<dict><key>titleTeks</key><string>" + title + "</string><key>listTeks</key><array>" + entries +
           "</array></dict>";
}
std::string plist(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + root + "</plist>";
}
// A parse error is reported as a failure, yet the test goes on with an empty value rather than
// reading a missing result.
engine::Value parsed(const std::string& root) {
    auto r = engine::parsePlist(plist(root));
    EXPECT_TRUE(r) << r.error;
    return r ? *r.value : engine::Value();
}

// Two questions told apart by their titles: "satu" asks fathah, kasrah, dummatain
// on words 0..2, "dua" kasrah, fathatain, kasratain.
const std::string kTwoQuestions =
    "<array>" + question("satu", entry("ka", 1) + entry("ri", 2) + entry("bun", 6)) +
    question("dua", entry("ri", 2) + entry("kan", 4) + entry("sin", 5)) + "</array>";

// A test that calls withData plays its own questions. The slots, tiles and marks are found by node
// name, and drags go through the harness like a finger's.
class Play4Test : public GameTest {
protected:
    // The base class is torn down before the data directory goes. An empty path means that
    // withData was never called and there is nothing to remove.
    void TearDown() override {
        GameTest::TearDown();
        if (!dataDir_.empty()) fs::remove_all(dataDir_);
    }
    // A harness whose "data.plist" is `text`, found before the app's own.
    void withData(const std::string& text) {
        // The process id keeps test programs running side by side out of each other's data. A
        // second call within one test uses the same directory and overwrites the file.
        dataDir_ = fs::temp_directory_path() / ("play4_test_" + std::to_string(::getpid()));
        fs::create_directories(dataDir_);
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the new harness can look for it.
        std::ofstream(dataDir_ / "data.plist") << text;
        restart();
        // The old harness is destroyed first; assigning the new one directly would have both alive
        // while the second is built.
        h.reset();
        test::HarnessConfig config;
        config.resourcePaths = {dataDir_.string()};
        h = std::make_unique<test::Harness>(config);
    }
    void open() {
        h->run(Play4::createScene());
        h->frames(1);
    }
    Play4* game() const { return root<Play4>(); }
    engine::Node* tile(int tag) const { return h->findName("opsi_" + std::to_string(tag)); }
    // Upper slots are named "slot_atas_" and lower ones "slot_bawah_", each followed by the word's
    // number from 0.
    engine::Node* slot(bool upper, int word) const {
        return h->findName(std::string(upper ? "slot_atas_" : "slot_bawah_") + std::to_string(word));
    }
    std::string title() const {
        engine::Node* panel = h->findImage("gameplay/panelSoal.png");
        auto* label = labelIn(panel);
        // The label has 21 bytes in front of the title, which are cut off here. A shorter label
        // would make substr throw.
        return label ? label->text().substr(21) : "";
    }
    std::string score() const {
        // Two boxes share this picture: index 1 is the score and index 0 the clock.
        auto* label = labelIn(h->findImage("gameplay/box-top.png", 1));
        return label ? label->text() : "";
    }
    std::string clock() const {
        auto* label = labelIn(h->findImage("gameplay/box-top.png", 0));
        return label ? label->text() : "";
    }
    // Drags the mark of tile `tag` onto `to` and lets the drop settle.
    void dragTo(int tag, const engine::Node* to, double settle = 0.35) {
        // A failed ASSERT in a helper leaves the helper, not the test, so the checks that follow
        // the call still run.
        ASSERT_NE(tile(tag), nullptr);
        ASSERT_NE(to, nullptr);
        // The drag itself takes a quarter of a second, which counts towards the game's clock along
        // with the settling time.
        h->drag(tile(tag)->getPosition(), to->getPosition(), 0.25);
        h->advance(settle);
    }
    // The whole text must match, so a changed message in the game shows up as a count of 0.
    int logLines(const std::string& text) const {
        int n = 0;
        for (const auto& e : h->events("log")) n += e.str("text") == text ? 1 : 0;
        return n;
    }
    fs::path dataDir_;
};

TEST_F(Play4Test, TheReaderKeepsCompleteQuestionsAndNamesEachOneItLeavesOut) {
    const std::string good = entry("a", 1) + entry("b", 2) + entry("c", 3);
    // The numbers count places in the array, whatever stands there: the bare string is number 6
    // and moves those after it along.
    const engine::Value root = parsed(
        "<array>" + question("one", good) +                                     // 1 complete
        question("two", entry("a", 1) + entry("b", 2)) +                         // 2 two entries
        question("three", entry("a", 1) + "<dict><key>tag</key><integer>2</integer></dict>" +
                              entry("c", 3)) +                                   // 3 no teks
        question("four", entry("a", 1) + "<dict><key>teks</key><string>b</string></dict>" +
                             entry("c", 3)) +                                    // 4 no tag
        question("five", entry("a", 1) +
                             "<dict><key>teks</key><string>b</string><key>tag</key><string>2</string></dict>" +
                             entry("c", 3)) +                                    // 5 tag not a number
        "<string>six</string>" +                                                 // 6 not a dictionary
        "<dict><key>listTeks</key><array>" + good + "</array></dict>" +          // 7 no title
        question("eight", good + entry("d", 4)) +                                // 8 a fourth entry
        question("nine", entry("a", 9) + entry("b", -3) + entry("c", 4294967298LL)) +  // 9 tags outside 1..6
        question("ten", entry("a", 1) + entry("b", 0) + entry("c", 3)) +                // 10 one word no mark fits
        "</array>");
    h->clearEvents();
    // Just "one" and "eight" survive. A fourth entry does not make a question incomplete, while
    // two entries do.
    const auto questions = Play4::questionsFrom(root);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].number, 1);
    EXPECT_EQ(questions[0].title, "one");
    EXPECT_EQ(questions[0].words[2], "c");
    EXPECT_EQ(questions[0].tags[1], 2);
    EXPECT_EQ(questions[1].number, 8) << "the voice follows the place in the file";
    for (int n : {2, 3, 4, 5, 6, 7})
        EXPECT_EQ(logLines("data.plist: question " + std::to_string(n) + " is incomplete and is left out"), 1)
            << n;
    // A word no mark fits (a tag outside 1..6, also one that would wrap into
    // that range) could never be placed: the question would hold the game.
    for (int n : {9, 10})
        EXPECT_EQ(logLines("data.plist: question " + std::to_string(n) +
                           " has a tag that is no mark (1..6) and is left out"),
                  1)
            << n;
    // Six incomplete questions and two with bad tags make eight lines, so nothing is logged for
    // the two that are kept.
    EXPECT_EQ(h->events("log").size(), 8u);

    // A root of the wrong type and an empty array are treated alike: no questions, and no failure
    // for the caller to handle.
    for (const char* notAList : {"<dict/>", "<string>x</string>", "<array/>"})
        EXPECT_TRUE(Play4::questionsFrom(parsed(notAList)).empty()) << notAList;
    EXPECT_TRUE(Play4::loadQuestions("play4/no-such-file.plist").empty());
}

// A data file with words a thousand letters long: each text is cut to what
// its tile or panel holds, with one line for the whole file.
TEST_F(Play4Test, LongTextsFromTheDataFileAreCutToTheirPlaceWithOneLine) {
    const std::string longWord(1000, 'k');
    std::string arabic;
    // Each turn adds two characters of two bytes, so the word is 40 characters in 80 bytes.
    for (int i = 0; i < 20; ++i) arabic += "\xD8\xA8\xD9\x8E";  // a letter and its mark, 20 times
    const engine::Value root = parsed("<array>" +
                                      question(std::string(5000, 't'), entry(longWord, 1) + entry(arabic, 2) +
                                                                           entry("c", 3)) +
                                      question(std::string(200000, 't'), entry("a", 1) + entry("b", 2) + entry("c", 3)) +
                                      "</array>");
    h->clearEvents();
    const auto questions = Play4::questionsFrom(root);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].words[0], longWord.substr(0, Play4::kMaxWordLength));
    // The limit counts characters, not bytes: here it allows twice as many bytes as for the plain
    // word above. A limit in bytes would cut this word to half the length.
    EXPECT_EQ(questions[0].words[1], arabic.substr(0, 2 * Play4::kMaxWordLength)) << "cut between letters, not inside one";
    EXPECT_EQ(questions[0].words[2], "c");
    EXPECT_EQ(questions[0].title.size(), Play4::kMaxTitleLength);
    EXPECT_EQ(questions[1].title.size(), Play4::kMaxTitleLength);
    // The four cuts are the two long words of the first question and the title of each question;
    // they are added up over the file into one line.
    ASSERT_EQ(h->events("log").size(), 1u);
    EXPECT_NE(h->events("log")[0].str("text").find("4 texts longer than their place are cut"), std::string::npos)
        << h->events("log")[0].str("text");
}

TEST_F(Play4Test, WithoutAUsableQuestionTheGameLogsOnceAndGoesBackToTheGameMenu) {
    // Four ways to have nothing to play: an empty list, a root that is no list, one question with
    // too few entries, and text that does not parse.
    for (const std::string& text :
         {plist("<array/>"), plist("<dict/>"), plist("<array>" + question("x", entry("a", 1)) + "</array>"),
          std::string("not a property list")}) {
        SCOPED_TRACE(text);
        withData(text);
        h->run(Play4::createScene());
        h->frames(2);
        // The game's own start is the first entry. The menu follows without a fade, within the two
        // frames run above.
        EXPECT_EQ(scenes(), (std::vector<std::string>{"Play4/none/0.0", "StagePlayScene/none/0.0"}));
        EXPECT_EQ(logLines("Play4: no usable question in data.plist; back to the game menu"), 1);
    }
}

TEST_F(Play4Test, AMissingQuestionVoiceIsLoggedOnceAndTheGameGoesOn) {
    // The one complete question is the 30th entry: there is no sound/pasangharakat/30.mp3.
    std::string entries;
    // The fillers are left out of the game but keep their places, which makes the real question
    // number 30.
    for (int i = 0; i < 29; ++i) entries += "<dict/>";
    withData(plist("<array>" + entries + question("tiga", entry("a", 1) + entry("b", 2) + entry("c", 3)) +
                   "</array>"));
    open();
    // This is long enough for the opening prompt and the first try at the question's voice. The
    // two taps below ask for the voice again and must not add log lines.
    h->advance(8.1);
    EXPECT_EQ(plays("sound/pertanyaan4.mp3"), 1);
    h->tapName("b_sound");
    h->tapName("b_sound");
    EXPECT_EQ(logLines("Play4: the question voice sound/pasangharakat/30.mp3 is missing"), 1);
    dragTo(1, slot(true, 0));
    EXPECT_EQ(score(), "10");
}

TEST_F(Play4Test, EachMarkIsRightOnlyOnTheSlotOfItsOwnRowAndWord) {
    withData(plist(kTwoQuestions));
    open();
    // Either question may come first, so the title decides which marks the test drags.
    const bool satu = title() == "satu";
    // Mark 2 belongs below its word, mark 1 above. So mark0 != 2 names the right row for either
    // question, and mark0 == 2 the wrong one.
    const int mark0 = satu ? 1 : 2;  // the mark of word 0
    // The wrong row first, at score 0: nothing to take off.
    dragTo(mark0, slot(mark0 == 2, 0));
    // A wrong drop costs 2 points, but the score stops at 0.
    EXPECT_EQ(score(), "0");
    EXPECT_EQ(plays("sound/salah.mp3"), 1);
    // The right mark on the right slot of another word is wrong too.
    dragTo(mark0, slot(mark0 != 2, 1));
    EXPECT_EQ(score(), "0");
    dragTo(mark0, slot(mark0 != 2, 0));
    EXPECT_EQ(score(), "10");
    // "sound/benar" is 11 characters and ".mp3" is 4, so a length of 16 leaves one for the
    // variant. The test accepts whichever was played; no play at all would give 0.
    EXPECT_EQ(lastPlayStartingWith("sound/benar").size(), 16u);
    // A mark dropped between the slots is a wrong drop: 10 - 2.
    h->drag(tile(satu ? 6 : 4)->getPosition(), {300.f, 120.f}, 0.25);
    h->advance(0.35);
    EXPECT_EQ(score(), "8");
    // The three wrong drops are the wrong row, the wrong word and the empty place between the
    // slots.
    EXPECT_EQ(plays("sound/salah.mp3"), 3);
    // The mark of a wrong drop goes home and is put away; the right one stays on its slot.
    EXPECT_FLOAT_EQ(game()->getChildByName("harakat_1")->getScale(), 0.f);
    // harakat_0 was taken for the two wrong drops and again for the right one. A wrong drop does
    // not use a mark up; a right one does, and so the last drag took harakat_1.
    EXPECT_EQ(game()->getChildByName("harakat_0")->getPosition(), slot(mark0 != 2, 0)->getPosition());
}

TEST_F(Play4Test, ANewDragRightAfterAWrongDropKeepsItsMarkUnderTheFinger) {
    withData(plist(kTwoQuestions));
    open();
    h->drag(tile(3)->getPosition(), {300.f, 120.f}, 0.2);  // wrong: nowhere
    // A tenth of a second into the 0.3 that the wrong mark needs to go home, the next drag begins.
    h->advance(0.1);
    h->down(tile(4)->getPosition());
    h->move({500.f, 500.f});
    h->advance(0.4);  // past the wrong drop's 0.3 s
    // The new drag takes the same node that was on its way home. If the old movement were left
    // running, it would pull the mark from the finger and shrink it to nothing.
    const engine::Node* held = game()->getChildByName("harakat_0");
    EXPECT_GT(held->getScale(), 0.f);
    EXPECT_EQ(held->getPosition(), (engine::Vec2{500.f, 500.f}));
    // The tag has changed from the first tile's 3 to that of the tile now being dragged.
    EXPECT_EQ(held->getTag(), 4);
}

TEST_F(Play4Test, ASecondMarkOnAFilledSlotCountsAgainAndThreeRightDropsBringTheNextQuestion) {
    withData(plist(kTwoQuestions));
    open();
    const bool satu = title() == "satu";
    const int mark0 = satu ? 1 : 2;
    // The same mark is dropped on the same slot three times in this test. The game counts right
    // drops, not filled slots, so three of them finish the question with two words still bare.
    dragTo(mark0, slot(mark0 != 2, 0));
    dragTo(mark0, slot(mark0 != 2, 0));
    EXPECT_EQ(score(), "20");
    h->clearEvents();
    dragTo(mark0, slot(mark0 != 2, 0), 0.0);
    // The points are there as soon as the finger lifts, with no settling time.
    EXPECT_EQ(score(), "30");
    // Until the next question comes (0.7 s) the tiles have no mark left to give.
    h->advance(0.3);
    h->down(tile(3)->getPosition());
    h->move({400.f, 400.f});
    h->up({400.f, 400.f});
    // Zero lines with this text mean that tile 3 gave no mark to the touch.
    EXPECT_EQ(logLines("tag opsi harakar: 3"), 0);
    EXPECT_EQ(score(), "30");
    // Together with the 0.3 above this makes 0.75 seconds, just past the change of question.
    h->advance(0.45);
    EXPECT_EQ(plays("sound/pertanyaan4.mp3"), 1);
    for (int l = 0; l < 3; ++l) {
        const engine::Node* mark = game()->getChildByName("harakat_" + std::to_string(l));
        EXPECT_FLOAT_EQ(mark->getScale(), 0.f) << l;
        // Mark nodes count from 0 and tiles from 1, so harakat_0 waits on tile 1, hidden by its
        // scale of 0.
        EXPECT_EQ(mark->getPosition(), tile(l + 1)->getPosition()) << l;
    }
    h->advance(2.5);
    // The title is read again, since the question that follows can be either one. The voice's
    // number is its place in the file.
    EXPECT_EQ(lastPlayStartingWith("sound/pasangharakat/"),
              std::string("sound/pasangharakat/") + (title() == "satu" ? "1" : "2") + ".mp3");
}

TEST_F(Play4Test, EveryRightDropGetsItsOwnCheckMarkChimeAndSparkleEvenWhenTheyComeClose) {
    // All three words take mark 1, so one tile serves each drop, and the drops can follow each
    // other as fast as the drags allow.
    withData(plist("<array>" + question("fathah", entry("ka", 1) + entry("ta", 1) + entry("ba", 1)) + "</array>"));
    open();
    h->clearEvents();
    engine::Node* box = h->findImage("gameplay/box-top.png", 1);
    // Sparkles end by themselves: each one seen, frame by frame.
    std::set<const engine::Node*> sparkles;
    // The scene is looked at after each single frame, because a sparkle may come and go between
    // two longer steps. The set holds node addresses, so one that is seen in many frames counts
    // once.
    auto watch = [&](double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            h->frames(1);
            for (const auto& c : box->getChildren())
                if (dynamic_cast<engine::ParticleSystem*>(c.get())) sparkles.insert(c.get());
        }
    };
    // A check mark at rest is not above y 0, so height tells the flying ones from the one that is
    // kept for the next drop.
    auto checkMarksInFlight = [this] {
        int n = 0;
        for (const auto& c : game()->getChildren())
            n += c->picturePath() == "gameplay/a_true.png" && c->getPositionY() > 0 ? 1 : 0;
        return n;
    };
    // Two right drops 0.25 s apart, then a third 0.25 s later.
    dragTo(1, slot(true, 0), 0.0);
    dragTo(1, slot(true, 1), 0.0);
    watch(0.4);
    EXPECT_EQ(checkMarksInFlight(), 2) << "the second drop does not take the first one's check mark";
    // The third drop comes while the earlier check marks may still be in the air, so it too needs
    // one of its own.
    dragTo(1, slot(true, 2), 0.0);
    watch(1.2);
    EXPECT_EQ(plays("sound/ceting.mp3"), 3);
    EXPECT_EQ(sparkles.size(), 3u);
    EXPECT_EQ(score(), "30");
    EXPECT_EQ(checkMarksInFlight(), 0);
    int checkMarks = 0;
    for (const auto& c : game()->getChildren()) checkMarks += c->picturePath() == "gameplay/a_true.png" ? 1 : 0;
    // One node stays in the scene to be used again; those added for drops that came too close
    // together are gone.
    EXPECT_EQ(checkMarks, 1) << "the extra check marks go once they have flown";
}

TEST_F(Play4Test, TheNextQuestionsSlotTagsReplaceTheOld) {
    withData(plist(kTwoQuestions));
    open();
    // Play questions until one follows the other kind: satu (fathah above word 0) then dua (kasrah below it).
    std::string before = title();
    // The order of the questions is not fixed, so up to 12 rounds are played until "dua" comes
    // straight after "satu".
    for (int round = 0; round < 12; ++round) {
        const bool satu = before == "satu";
        // The rows alternate: "satu" goes above, below, above for words 0 to 2, and "dua" the
        // other way round. That is why satu picks the row here and !satu for the middle word.
        dragTo(satu ? 1 : 2, slot(satu, 0));
        dragTo(satu ? 2 : 4, slot(!satu, 1));
        // The third drop finishes the question, so the longer wait lets the next one take its
        // place before the title is read.
        dragTo(satu ? 6 : 5, slot(satu, 2), 0.8);
        const std::string after = title();
        if (before == "satu" && after == "dua") break;
        before = after;
    }
    // The break leaves before at "satu". If no round brought the wanted pair, this or the next
    // check stops the test.
    ASSERT_EQ(before, "satu");
    ASSERT_EQ(title(), "dua");
    // A slot that takes no mark for the new question must lose its tag; the old 1 left here would
    // still accept a fathah.
    EXPECT_EQ(slot(true, 0)->getTag(), engine::Node::kInvalidTag);
    EXPECT_EQ(slot(false, 0)->getTag(), 2);
    const std::string scoreBefore = score();
    dragTo(1, slot(true, 0));
    EXPECT_EQ(plays("sound/salah.mp3"), 1) << "the old slot rejects the fathah";
    // At least one full round has been played, so the score is 30 or more and the stop at 0 cannot
    // hide the loss of 2.
    EXPECT_EQ(std::stoi(score()), std::stoi(scoreBefore) - 2);
}

TEST_F(Play4Test, TheClockReadsMinutesAndSecondsAndTheResultFollowsOnceWithTheStarsOfTheScore) {
    withData(plist(kTwoQuestions));
    open();
    EXPECT_EQ(clock(), "01:29");
    // Five right drops: 50 points, one star short of two.
    for (int i = 0; i < 5; ++i) {
        const bool satu = title() == "satu";
        const int k = i % 3;
        // The rows are the two questions and the columns the words: tags[1][2] is 5, the mark for
        // word 2 of "dua".
        const int tags[2][3] = {{1, 2, 6}, {2, 4, 5}};
        const int tag = tags[satu ? 0 : 1][k];
        // Marks 2 and 5 go below, the others above. The third drop waits longer because the fourth
        // already belongs to the next question.
        dragTo(tag, slot(tag != 2 && tag != 5, k), k == 2 ? 0.8 : 0.35);
    }
    EXPECT_EQ(score(), "50");
    // The drops have used up some of the time, so the step is worked out from the harness clock to
    // stop at 88.5 seconds in total.
    h->advance(88.5 - h->time());
    EXPECT_EQ(clock(), "00:01");
    h->clearEvents();
    h->advance(1.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Result/fade/1.0"});
    EXPECT_EQ(score_result, 50);
    EXPECT_EQ(bintang_result, 1);
    // Two more seconds show that the end of the game does not fire a second time.
    h->advance(2.0);
    EXPECT_EQ(scenes().size(), 1u);

    // The limits are unlike those of a tap game: a single point earns the first star, 51 points
    // the second and 100 the third.
    for (const auto& [points, stars] : {std::pair{0, 0}, {1, 1}, {50, 1}, {51, 2}, {99, 2}, {100, 3}, {240, 3}})
        EXPECT_EQ(Play4::starsForScore(points), stars) << points;
}

TEST_F(Play4Test, TheBackKeyDuringADragLeavesAfterHalfASecondAndRestartsTheThemeWhenMusicIsOn) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        withData(plist(kTwoQuestions));
        // This comes after withData, which replaces the harness, and before the scene is made.
        musicPlaying(music);
        open();
        h->clearEvents();
        h->down(tile(2)->getPosition());
        h->move({500.f, 300.f});
        h->key(engine::KeyCode::Back);
        // The second press comes while the game is already leaving, and must add neither a touch
        // sound nor another change of scene.
        h->key(engine::KeyCode::Back);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_EQ(plays("sound/theme.mp3"), music ? 1 : 0);
        if (music) {
            EXPECT_NEAR(themeVolumes().back(), 0.3, 1e-6);
        }
        EXPECT_FLOAT_EQ(game()->getChildByName("b_back")->getScale(), 1.f) << "the key makes no press";
        h->advance(0.45);
        // The record was emptied after the start, so an empty list means that 0.45 seconds after
        // the key the change has not yet come.
        EXPECT_TRUE(scenes().empty());
        // The finger lifts while the scene is leaving; the open drag must not hold the change
        // back.
        h->up({500.f, 300.f});
        h->advance(0.1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/fade/1.0"});
        // The wait reaches past the time at which the question's voice would have started.
        h->advance(6.0);
        EXPECT_EQ(plays("sound/pertanyaan4.mp3"), 0) << "no question voice after the back";
    }
}

TEST_F(Play4Test, NoScoreChimeOrVoiceOfTheGameFollowsTheBackButton) {
    withData(plist(kTwoQuestions));
    open();
    const bool satu = title() == "satu";
    // A right drop is made first so that its effects are still under way when the back button is
    // tapped: mark 1 goes above for "satu", mark 2 below for "dua".
    h->drag(tile(satu ? 1 : 2)->getPosition(), slot(satu, 0)->getPosition(), 0.25);
    h->advance(0.2);
    // Whatever the drop has played so far is forgotten; a chime counted below would have come
    // after the tap.
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_back"));
    h->advance(0.05);
    EXPECT_LT(game()->getChildByName("b_back")->getScale(), 1.f) << "the button's press";
    h->advance(8.0);
    EXPECT_EQ(plays("sound/ceting.mp3"), 0);
    EXPECT_EQ(plays("sound/pertanyaan4.mp3"), 0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/fade/1.0"});
}

}  // namespace
