// Judging a traced letter, kindly: the strokes of one letter in writing
// order, and how far the finger has filled the stroke it is on. The finger
// must start near the stroke's start and follow it forward within a wide
// tolerance; leaving the path only stops the filling, lifting the finger keeps
// what was drawn, and nothing is ever taken back. A one-point stroke is a dot,
// done by touching it. Coordinates are the letter box's points, y up.
#pragma once

#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {
class Value;
}

namespace learn {

using TraceStroke = std::vector<engine::Vec2>;

struct TraceSheet {
    float size = 0;  // the letter box's side
    float pen = 0;   // the ink's radius
    std::vector<std::vector<TraceStroke>> letters;  // by letter index
};

// "trace/strokes.plist" read into a sheet; an empty sheet (and one log line
// naming what is wrong) when it is missing or malformed.
TraceSheet loadTraceSheet(const std::string& path);
TraceSheet traceSheetFrom(const engine::Value& root, const std::string& what);

class TraceJudge {
public:
    // How near the finger must stay to the path, start and end.
    struct Tolerance {
        float path = 44;
        float start = 64;
        float end = 28;
    };
    TraceJudge(std::vector<TraceStroke> strokes, Tolerance tolerance);
    explicit TraceJudge(std::vector<TraceStroke> strokes) : TraceJudge(std::move(strokes), Tolerance{}) {}

    void touchDown(engine::Vec2 p);
    void touchMove(engine::Vec2 p);
    void touchUp();

    size_t strokeCount() const { return strokes_.size(); }
    size_t currentStroke() const { return current_; }  // == strokeCount() when done
    bool done() const { return current_ >= strokes_.size(); }
    const TraceStroke& stroke(size_t i) const { return strokes_[i].points; }
    // Filled length of the current stroke, and its whole length.
    float filled() const { return filled_; }
    float length(size_t i) const { return strokes_[i].length; }
    // The point `along` points into stroke i (clamped to its ends).
    engine::Vec2 pointAlong(size_t i, float along) const;
    // Strokes finished since the last call (the scene sounds and draws them).
    int takeFinished();

private:
    struct Path {
        TraceStroke points;
        std::vector<float> at;  // arc length at each point
        float length = 0;
    };
    // One point of the finger's way, and how it moved to get there.
    void step(engine::Vec2 p, engine::Vec2 motion);
    void finishStroke();

    std::vector<Path> strokes_;
    Tolerance tol_;
    size_t current_ = 0;
    float filled_ = 0;
    bool down_ = false;
    bool following_ = false;
    engine::Vec2 last_{};
    int finished_ = 0;
};

}  // namespace learn
