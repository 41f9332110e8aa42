// A voice pack from another device: any bytes give either a refusal with its
// reason or takes that all name known items, never a crash.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "shell/RecordedVoices.h"
#include "shell/VoicePack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::World::get();
    const auto checked = voicepack::check(std::string(reinterpret_cast<const char*>(data), size));
    if (checked.error.empty() == checked.takes.empty()) std::abort();
    for (const auto& [key, take] : checked.takes)
        if (!RecordedVoices::item(key)) std::abort();
    return 0;
}
