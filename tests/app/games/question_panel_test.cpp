// Every question the two mark quizzes can ask, drawn by the game itself and
// measured with the real SDL_ttf text, lies on the question panel's opaque
// part (its rounded ends by their shape) with the margins the tours' layout
// check keeps. The panel is centred on every screen at the same size in
// points, so the design screen stands for all.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/label.h"
#include "games/MarkQuiz.h"
#include "games/Play2.h"
#include "games/Play3.h"
#include "game_test_support.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"
#include "support/harness.h"
#include "support/sdl_backends.h"

namespace {

// Room a label keeps from the edge of the panel's opaque part (its outline included), in points; a
// label's box holds the font's ascent and descent, so it needs less room above and below.
constexpr float kSideMargin = 8.f;
constexpr float kEndMargin = 4.f;

struct Game {
    const char* name;
    std::shared_ptr<engine::Scene> (*create)();
};

TEST(QuestionPanel, EveryQuestionOfBothMarkQuizzesFitsInsideThePanel) {
    test::SdlVideo video;
    ASSERT_TRUE(video.ok());
    const test::OpaqueMask mask("gameplay/panelSoal.png");
    ASSERT_FALSE(mask.empty());
    for (const Game& game : {Game{"Play2", &Play2::createScene}, Game{"Play3", &Play3::createScene}}) {
        SCOPED_TRACE(game.name);
        MyAudioManager::resetForTesting();
        _Helper::ISSEKALI = true;
        test::HarnessConfig config;
        config.backends = &test::useSdlBackends;
        test::Harness h(config);
        h.run(game.create());
        auto* quiz = dynamic_cast<MarkQuiz*>(h.scene()->getChildren().front().get());
        ASSERT_NE(quiz, nullptr);
        engine::Node* panel = h.findImage("gameplay/panelSoal.png");
        engine::Label* question = gametest::labelIn(panel);
        ASSERT_NE(question, nullptr);
        const engine::Rect drawn = panel->getWorldBoundingBox();

        // Each letter on its own, until the game has asked it with all three marks.
        std::map<std::string, engine::Rect> asked;
        for (int letter = 1; letter <= 28; ++letter) {
            _Helper::random_min = _Helper::random_max = letter;
            std::set<std::string> texts;
            for (int draw = 0; draw < 200 && texts.size() < 3; ++draw) {
                quiz->jawabanCallBack();
                texts.insert(question->getString());
                asked[question->getString()] = question->getWorldBoundingBox();
            }
            EXPECT_EQ(texts.size(), 3u) << "letter " << letter;
        }
        int outside = 0;
        std::string list;
        for (const auto& [text, r] : asked) {
            ASSERT_GT(r.size.width, 0.f) << text;
            const engine::Rect grown{r.minX() - kSideMargin, r.minY() - kEndMargin, r.size.width + 2 * kSideMargin,
                                     r.size.height + 2 * kEndMargin};
            if (mask.holds(drawn, grown)) continue;
            ++outside;
            list += "\n  " + text + ": " + std::to_string(static_cast<int>(r.size.width)) + " x " +
                    std::to_string(static_cast<int>(r.size.height));
        }
        EXPECT_EQ(outside, 0) << "of " << asked.size() << " questions on a panel of "
                              << static_cast<int>(drawn.size.width) << " x " << static_cast<int>(drawn.size.height)
                              << " points:" << list;
    }
}

}  // namespace
