// libFuzzer target for the property-list reader: any input must give a value
// or an error without crashing, and any value read must survive a write and
// a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const engine::PlistResult first = engine::parsePlist(input);
    if (!first) {
        if (first.error.empty()) {
            std::fprintf(stderr, "failure without an error message\n");
            std::abort();
        }
        return 0;
    }
    const std::string written = engine::writePlist(*first.value);
    const engine::PlistResult second = engine::parsePlist(written);
    if (!second) {
        std::fprintf(stderr, "own output refused: %s\n%s\n", second.error.c_str(), written.c_str());
        std::abort();
    }
    if (!(*second.value == *first.value)) {
        std::fprintf(stderr, "round trip changed the value:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
