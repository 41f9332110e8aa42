// Judging a traced letter against the shipped strokes of all 28 letters: a
// finger that follows the strokes in order writes the letter, however it
// wobbles within the tolerance or lifts on the way; a stroke drawn backwards,
// a scribble over the letter and a path off it write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/plist.h"
#include "learn/TraceJudge.h"
#include "support/harness.h"

namespace {

using engine::Vec2;
using learn::TraceJudge;
using learn::TraceStroke;

// Points along a stroke every `step` points, each moved sideways by `wobble(k)`.
std::vector<Vec2> along(const TraceStroke& s, float step, const std::function<float(int)>& wobble) {
    std::vector<Vec2> out;
    int k = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const Vec2 a = s[i], b = s[i + 1];
        const float len = a.distance(b);
        const Vec2 normal{-(b.y - a.y) / len, (b.x - a.x) / len};
        for (float t = 0; t < len; t += step, ++k) out.push_back(a + (b - a) * (t / len) + normal * wobble(k));
    }
    out.push_back(s.back());
    return out;
}

void draw(TraceJudge& judge, const std::vector<Vec2>& path) {
    judge.touchDown(path.front());
    for (size_t i = 1; i < path.size(); ++i) judge.touchMove(path[i]);
    judge.touchUp();
}

class TraceJudgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet = learn::loadTraceSheet("trace/strokes.plist");
        ASSERT_EQ(sheet.letters.size(), 28u);
    }
    // Every stroke of `letter` drawn as `shape` makes of it.
    bool writes(size_t letter, const std::function<std::vector<Vec2>(const TraceStroke&)>& shape) {
        TraceJudge judge(sheet.letters[letter]);
        for (const TraceStroke& s : sheet.letters[letter]) draw(judge, shape(s));
        return judge.done();
    }
    test::Harness h;
    learn::TraceSheet sheet;
};

TEST_F(TraceJudgeTest, FollowingEachStrokeInOrderWritesEveryLetterEvenWobblingOrFast) {
    const auto straight = [](const TraceStroke& s) { return along(s, 8, [](int) { return 0.f; }); };
    const auto wobbly = [](const TraceStroke& s) {
        return along(s, 6, [](int k) { return 28.f * std::sin(static_cast<float>(k) * 0.2f); });
    };
    const auto quick = [](const TraceStroke& s) { return along(s, 70, [](int) { return 0.f; }); };
    for (size_t n = 0; n < 28; ++n) {
        SCOPED_TRACE("letter " + std::to_string(n + 1));
        EXPECT_TRUE(writes(n, straight));
        EXPECT_TRUE(writes(n, wobbly));
        EXPECT_TRUE(writes(n, quick));
    }
}

TEST_F(TraceJudgeTest, BackwardsScribblesAndPathsOffTheLetterWriteNothing) {
    const auto backwards = [](const TraceStroke& s) {
        TraceStroke r(s.rbegin(), s.rend());
        return along(r, 8, [](int) { return 0.f; });
    };
    const auto off = [](const TraceStroke& s) {
        TraceStroke moved;
        for (Vec2 p : s) moved.push_back(p + Vec2{0, 140});
        return along(moved, 8, [](int) { return 0.f; });
    };
    // A child's scribble: quick strokes back and forth, turning about at each end.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> anywhere(40, 440), turn(2.1f, 4.2f);
    const auto scribble = [&](const TraceStroke&) {
        std::vector<Vec2> path{{anywhere(random), anywhere(random)}};
        float heading = turn(random);
        for (int i = 0; i < 40; ++i) {
            heading += turn(random);
            const Vec2 next = path.back() + Vec2{std::cos(heading), std::sin(heading)} * 70.f;
            path.push_back({std::clamp(next.x, 0.f, 480.f), std::clamp(next.y, 0.f, 480.f)});
        }
        return path;
    };
    const auto zigzag = [](const TraceStroke&) {
        std::vector<Vec2> path;
        for (int i = 0; i < 24; ++i) path.push_back({i % 2 ? 460.f : 20.f, 470.f - 19.f * static_cast<float>(i)});
        return path;
    };
    for (size_t n = 0; n < 28; ++n) {
        SCOPED_TRACE("letter " + std::to_string(n + 1));
        EXPECT_FALSE(writes(n, backwards));
        EXPECT_FALSE(writes(n, off));
        for (int round = 0; round < 10; ++round) EXPECT_FALSE(writes(n, scribble)) << "scribble " << round;
        EXPECT_FALSE(writes(n, zigzag));
    }
}

TEST_F(TraceJudgeTest, LiftingKeepsTheInkAndTheStrokeGoesOnFromWhereItEnds) {
    const TraceStroke& body = sheet.letters[1][0];  // ba
    const std::vector<Vec2> path = along(body, 8, [](int) { return 0.f; });
    TraceJudge judge(sheet.letters[1]);
    const size_t half = path.size() / 2;
    draw(judge, std::vector<Vec2>(path.begin(), path.begin() + static_cast<long>(half)));
    const float kept = judge.filled();
    EXPECT_GT(kept, judge.length(0) / 3);

    // Starting over at the start neither resets nor advances the ink.
    draw(judge, std::vector<Vec2>(path.begin(), path.begin() + 4));
    EXPECT_FLOAT_EQ(judge.filled(), kept);
    // Leaving the path stops the filling; coming back at the ink's end goes on.
    judge.touchDown(path[half - 1]);
    judge.touchMove(path[half - 1] + Vec2{0, 200});
    EXPECT_FLOAT_EQ(judge.filled(), kept);
    for (size_t i = half - 1; i < path.size(); ++i) judge.touchMove(path[i]);
    judge.touchUp();
    EXPECT_EQ(judge.currentStroke(), 1u);
    EXPECT_EQ(judge.takeFinished(), 1);
    judge.touchDown(sheet.letters[1][1][0] + Vec2{20, -20});  // the dot, touched near enough
    EXPECT_TRUE(judge.done());
}

TEST_F(TraceJudgeTest, ADamagedSheetIsRefusedWhole) {
    const char* cases[] = {
        "<dict><key>size</key><real>480</real><key>pen</key><real>34</real><key>letters</key><array/></dict>",
        "<dict><key>size</key><real>480</real><key>pen</key><real>34</real><key>letters</key>"
        "<array><array><array><string>10,nan</string></array></array></array></dict>",
        "<dict><key>size</key><real>480</real><key>pen</key><real>34</real><key>letters</key>"
        "<array><array><array><string>900,10</string></array></array></array></dict>",
        "<dict><key>size</key><real>480</real><key>letters</key>"
        "<array><array><array><string>10,10</string></array></array></array></dict>",
    };
    for (const char* body : cases) {
        auto parsed = engine::parsePlist(std::string("<plist version=\"1.0\">") + body + "</plist>");
        ASSERT_TRUE(parsed) << body;
        EXPECT_TRUE(learn::traceSheetFrom(*parsed.value, "test").letters.empty()) << body;
    }
}

}  // namespace
