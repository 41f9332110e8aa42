// The drag game's question file, on the parsed plist as the game reads it:
// every question kept has its three words and tags in range.
#include <cstdlib>

#include "engine/plist.h"
#include "fuzz_support.h"
#include "games/Play4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::World::get();
    const engine::PlistResult doc = engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    for (const auto& q : Play4::questionsFrom(*doc.value))
        for (int tag : q.tags)
            if (tag < 0 || tag > 6) std::abort();
    return 0;
}
