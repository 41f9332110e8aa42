// The song's subtitle timeline, "lagu/zarirur/subtitle.plist": a root array
// whose entry 0 holds the verse lines and entry 1 the car-ride lines; each
// line names its plain and highlighted atlas frames, its lead-in and its
// segments (one per sung syllable: length in seconds, highlight growth in
// texture pixels). A bad line is logged with the file and its place and left
// out; the others are kept.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Value;
}

struct SubtitleSegment {
    float lama = 0.f;     // seconds
    float panjang = 0.f;  // texture pixels added to the highlight's width
};

struct SubtitleLine {
    std::string image1;  // plain picture (frame name)
    std::string image2;  // highlighted picture
    float delay = 0.f;   // lead-in before the first segment, seconds
    std::vector<SubtitleSegment> waktu;
};

struct SubtitleSheet {
    // The car ride has two picture groups, one per line.
    static constexpr size_t kCarLines = 2;

    std::vector<SubtitleLine> verse;  // root entry 0
    std::vector<SubtitleLine> car;    // root entry 1, at most kCarLines

    // From a parsed plist; `file` names the source in the log lines.
    static SubtitleSheet fromValue(const engine::Value& root, const std::string& file);
    // Reads and parses a resource; a missing or unreadable file is logged and gives no lines.
    static SubtitleSheet load(const std::string& path = "lagu/zarirur/subtitle.plist");
};
