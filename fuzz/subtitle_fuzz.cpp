// The song's subtitle timeline, on the parsed plist as the song reads it:
// lines are kept or left out, never more car lines than the song has.
#include <cstdlib>

#include "engine/plist.h"
#include "fuzz_support.h"
#include "song/SubtitleSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::World::get();
    const engine::PlistResult doc = engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    const SubtitleSheet sheet = SubtitleSheet::fromValue(*doc.value, "subtitle.plist");
    if (sheet.car.size() > SubtitleSheet::kCarLines) std::abort();
    return 0;
}
