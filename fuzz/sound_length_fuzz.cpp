// The playing-time readers of MP3 and WAV files (libmpg123's and the browser
// build's own frame reader): any bytes give a length that makes sense, or none.
#include <cmath>
#include <cstdlib>
#include <string>

#include "headless/mp3_duration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& length : {engine::soundLength(bytes), engine::mp3Length(bytes), engine::mp3LengthFromFrames(bytes),
                               engine::wavLength(bytes)}) {
        if (!length) continue;
        if (length->samples < 0 || length->sampleRate <= 0 || !std::isfinite(length->seconds())) std::abort();
    }
    return 0;
}
