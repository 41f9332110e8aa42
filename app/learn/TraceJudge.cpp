#include "learn/TraceJudge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"

namespace learn {

namespace {

// The path is judged against points this close together.
constexpr float kSampleStep = 2.0f;
constexpr float kMinForward = 0.5f;  // cos 60 degrees
constexpr float kAsNear = 4.0f;      // points of the path this much further off count as near
// More strokes or points than these is a damaged file.
constexpr size_t kMaxStrokes = 12;
constexpr size_t kMaxPoints = 400;

bool parsePoint(const std::string& text, engine::Vec2& out) {
    float x = 0, y = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%f,%f%c", &x, &y, &tail) != 2) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
}

}  // namespace

TraceSheet traceSheetFrom(const engine::Value& root, const std::string& what) {
    TraceSheet sheet;
    const float size = root["size"].asFloat();
    const float pen = root["pen"].asFloat();
    const engine::ValueArray& letters = root["letters"].asArray();
    if (!(size > 0) || !(pen > 0) || letters.empty()) {
        engine::log("%s: no size, pen or letters", what.c_str());
        return {};
    }
    for (size_t n = 0; n < letters.size(); ++n) {
        std::vector<TraceStroke> strokes;
        const engine::ValueArray& list = letters[n].asArray();
        if (list.empty() || list.size() > kMaxStrokes) {
            engine::log("%s: letter %zu has %zu strokes", what.c_str(), n + 1, list.size());
            return {};
        }
        for (const engine::Value& stroke : list) {
            TraceStroke points;
            const engine::ValueArray& raw = stroke.asArray();
            for (const engine::Value& v : raw) {
                engine::Vec2 p;
                if (!parsePoint(v.asString(), p) || p.x < 0 || p.y < 0 || p.x > size || p.y > size) {
                    engine::log("%s: letter %zu has a point that is not in its box", what.c_str(), n + 1);
                    return {};
                }
                points.push_back(p);
            }
            if (points.empty() || points.size() > kMaxPoints) {
                engine::log("%s: letter %zu has a stroke of %zu points", what.c_str(), n + 1, points.size());
                return {};
            }
            strokes.push_back(std::move(points));
        }
        sheet.letters.push_back(std::move(strokes));
    }
    sheet.size = size;
    sheet.pen = pen;
    return sheet;
}

TraceSheet loadTraceSheet(const std::string& path) {
    auto text = engine::Engine::get().files().getContents(path);
    if (!text) return {};
    auto parsed = engine::parsePlist(*text);
    if (!parsed) {
        engine::log("%s: %s", path.c_str(), parsed.error.c_str());
        return {};
    }
    return traceSheetFrom(*parsed.value, path);
}

TraceJudge::TraceJudge(std::vector<TraceStroke> strokes, Tolerance tolerance) : tol_(tolerance) {
    for (TraceStroke& raw : strokes) {
        Path path;
        if (raw.empty()) continue;
        path.points.push_back(raw.front());
        path.at.push_back(0);
        for (size_t i = 1; i < raw.size(); ++i) {
            const engine::Vec2 a = raw[i - 1], b = raw[i];
            const float len = a.distance(b);
            const int parts = std::max(1, static_cast<int>(std::ceil(len / kSampleStep)));
            for (int k = 1; k <= parts; ++k) {
                const float f = static_cast<float>(k) / static_cast<float>(parts);
                path.points.push_back(a + (b - a) * f);
                path.at.push_back(path.length + len * f);
            }
            path.length += len;
        }
        strokes_.push_back(std::move(path));
    }
}

engine::Vec2 TraceJudge::pointAlong(size_t i, float along) const {
    const Path& p = strokes_[i];
    auto it = std::lower_bound(p.at.begin(), p.at.end(), along);
    if (it == p.at.end()) return p.points.back();
    return p.points[static_cast<size_t>(it - p.at.begin())];
}

int TraceJudge::takeFinished() {
    const int n = finished_;
    finished_ = 0;
    return n;
}

void TraceJudge::touchDown(engine::Vec2 p) {
    down_ = true;
    following_ = false;
    last_ = p;
    step(p, {});
}

void TraceJudge::touchMove(engine::Vec2 p) {
    if (!down_) return;
    // A quick finger jumps many points between two frames; judge the way it
    // went in small steps, so speed neither helps nor hurts.
    const float len = last_.distance(p);
    const int parts = std::max(1, static_cast<int>(std::ceil(len / (tol_.path / 4))));
    engine::Vec2 from = last_;
    for (int k = 1; k <= parts; ++k) {
        const engine::Vec2 q = last_ + (p - last_) * (static_cast<float>(k) / static_cast<float>(parts));
        step(q, q - from);
        from = q;
    }
    last_ = p;
}

void TraceJudge::touchUp() {
    down_ = false;
    following_ = false;
}

void TraceJudge::finishStroke() {
    ++finished_;
    ++current_;
    filled_ = 0;
    following_ = false;
}

void TraceJudge::step(engine::Vec2 p, engine::Vec2 motion) {
    if (done()) return;
    const Path& path = strokes_[current_];
    if (path.points.size() == 1) {
        if (p.distance(path.points.front()) <= tol_.path) finishStroke();
        return;
    }
    if (!following_) {
        // A new stroke begins at its start; one begun goes on from where its
        // ink ends. A finger that wandered off comes back closer than a new
        // touch must, so a scribble does not keep finding the ink's end.
        const bool newTouch = motion == engine::Vec2{};
        const float reach = filled_ == 0 ? (newTouch ? tol_.start : tol_.path / 2) : (newTouch ? tol_.path : tol_.path / 2);
        following_ = p.distance(pointAlong(current_, filled_)) <= reach;
        if (!following_) return;
    }
    // The nearest part of the path around the ink's end: behind it as far as
    // the tolerance, ahead only half of it, so the ink never runs far ahead of
    // the finger. Where the path doubles back on itself the finger is as near
    // to the way back as to the way up: of the parts about as near, the one
    // furthest along wins.
    const float from = filled_ - tol_.path, to = filled_ + tol_.path / 2;
    size_t first = 0, last = 0;
    float nearest = tol_.path * tol_.path + 1;
    for (size_t i = 0; i < path.points.size(); ++i) {
        if (path.at[i] < from) {
            first = i + 1;
            continue;
        }
        if (path.at[i] > to) break;
        last = i + 1;
        const engine::Vec2 d = p - path.points[i];
        nearest = std::min(nearest, d.x * d.x + d.y * d.y);
    }
    if (nearest > tol_.path * tol_.path) {
        following_ = false;  // off the path: the ink waits where it is
        return;
    }
    const float near = std::sqrt(nearest) + kAsNear;
    float bestAt = -1;
    for (size_t i = first; i < last; ++i) {
        const engine::Vec2 d = p - path.points[i];
        if (d.x * d.x + d.y * d.y <= near * near) bestAt = path.at[i];
    }
    // The stroke's way where the finger is on it: at a point where it doubles
    // back, the way ahead of the ink's end still points back up.
    const engine::Vec2 ahead = pointAlong(current_, bestAt + kSampleStep * 2) -
                               pointAlong(current_, std::max(0.f, bestAt - kSampleStep * 2));
    const float aheadLen = ahead.length(), moved = motion.length();
    const float forward = aheadLen > 0 ? (motion.x * ahead.x + motion.y * ahead.y) / aheadLen : 0;
    if (moved > 0 && forward >= kMinForward * moved) filled_ = std::max(filled_, bestAt);
    if (filled_ >= path.length - tol_.end) finishStroke();
}

}  // namespace learn
