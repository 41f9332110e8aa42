/*
 * Turns a property list into the two lists of subtitle lines, answering trouble with a log entry
 * and fewer lines instead of an error to the caller. load() reads and parses the text and hands
 * the tree to fromValue(), which sends each of the first two root entries through readList(), and
 * that checks the items with readLine(). Nothing is shared between calls: the accepted lines are
 * returned by value.
 */
#include "song/SubtitleSheet.h"

#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/plist.h"

using engine::Value;

namespace {

// A number that can be a time or a width: finite; times also not negative.
bool readNumber(const Value& v, bool time, float& out) {
    if (!v.isNumber()) return false;
    const double d = v.asDouble();
    if (!std::isfinite(d) || (time && d < 0.0)) return false;
    // Reached only when the checks pass, so a refused value leaves the caller's field at its
    // default.
    out = static_cast<float>(d);
    return true;
}

constexpr size_t kMaxPictureName = 255;

// Empty text when the line is good, else what is wrong with it.
std::string readLine(const Value& v, SubtitleLine& line) {
    // The type is settled before any key is looked up. On a later failure `line` may already be
    // partly filled, so it may be used only when the returned text is empty.
    if (v.type() != Value::Type::Dict) return "not a dictionary";
    for (const char* key : {"image1", "image2", "delay", "waktu"})
        if (v[key].isNull()) return std::string("no \"") + key + "\"";
    if (v["image1"].type() != Value::Type::String) return "\"image1\" is not a string";
    if (v["image2"].type() != Value::Type::String) return "\"image2\" is not a string";
    // Picture names of the atlas are short; a longer one names no picture of ours.
    for (const char* key : {"image1", "image2"})
        if (v[key].asString().size() > kMaxPictureName) return std::string("\"") + key + "\" is too long a name";
    if (!readNumber(v["delay"], true, line.delay)) return "\"delay\" is not a time";
    if (v["waktu"].type() != Value::Type::Array) return "\"waktu\" is not an array";
    line.image1 = v["image1"].asString();
    line.image2 = v["image2"].asString();
    const auto& segments = v["waktu"].asArray();
    // One bad segment refuses the whole line, since the syllables after a gap would be highlighted
    // at the wrong time.
    for (size_t k = 0; k < segments.size(); ++k) {
        const Value& s = segments[k];
        const std::string where = "segment " + std::to_string(k) + ": ";
        if (s.type() != Value::Type::Dict) return where + "not a dictionary";
        SubtitleSegment seg;
        if (s["lama"].isNull()) return where + "no \"lama\"";
        if (s["panjang"].isNull()) return where + "no \"panjang\"";
        if (!readNumber(s["lama"], true, seg.lama)) return where + "\"lama\" is not a time";
        // A negative growth passes here, unlike a negative time.
        if (!readNumber(s["panjang"], false, seg.panjang)) return where + "\"panjang\" is not a number";
        line.waktu.push_back(seg);
    }
    return {};
}

std::vector<SubtitleLine> readList(const Value& root, size_t entry, size_t maxLines, const std::string& file) {
    std::vector<SubtitleLine> lines;
    const Value& list = root[entry];
    if (list.type() != Value::Type::Array) {
        engine::logWarning("%s: root entry %zu is not an array of lines; its lines are left out", file.c_str(),
                           entry);
        return lines;
    }
    const auto& items = list.asArray();
    for (size_t i = 0; i < items.size(); ++i) {
        if (lines.size() == maxLines) {
            engine::logWarning("%s: root entry %zu line %zu: only %zu lines have a picture group; line skipped",
                               file.c_str(), entry, i, maxLines);
            // Going on instead of stopping gives each surplus line its own log entry.
            continue;
        }
        // A new line for each item, so nothing of a refused one reaches the next.
        SubtitleLine line;
        const std::string problem = readLine(items[i], line);
        if (!problem.empty()) {
            engine::logWarning("%s: root entry %zu line %zu: %s; line skipped", file.c_str(), entry, i,
                               problem.c_str());
            continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

SubtitleSheet SubtitleSheet::fromValue(const Value& root, const std::string& file) {
    SubtitleSheet sheet;
    if (root.type() != Value::Type::Array) {
        engine::logWarning("%s: the root is not an array; no subtitles", file.c_str());
        return sheet;
    }
    // A short root is not refused: with one entry the verse is still read and the car list stays
    // empty.
    if (root.size() < 2)
        engine::logWarning("%s: %zu root entries, 2 expected; the missing lists have no lines", file.c_str(),
                           root.size());
    if (root.size() > 0) sheet.verse = readList(root, 0, SIZE_MAX, file);
    if (root.size() > 1) sheet.car = readList(root, 1, kCarLines, file);
    return sheet;
}

SubtitleSheet SubtitleSheet::load(const std::string& path) {
    auto& files = engine::Engine::get().files();
    const auto text = files.getContents(path);
    if (!text) {
        engine::logWarning("%s: cannot be read; no subtitles", path.c_str());
        return {};
    }
    const auto parsed = engine::parsePlist(*text);
    if (!parsed) {
        engine::logWarning("%s: %s; no subtitles", path.c_str(), parsed.error.c_str());
        return {};
    }
    return fromValue(*parsed.value, path);
}
