// Playing time of sound files without decoding them: MPEG-1/2/2.5 Layer III
// (frame headers, with the Xing/Info + LAME tag for the exact gapless length)
// and RIFF WAV. Used by the virtual audio backend to end sounds on time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct SoundLength {
    int64_t samples = 0;  // per channel
    int sampleRate = 0;
    bool exact = false;  // from a LAME tag or a WAV header, not a frame count
    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples) / sampleRate : 0.0; }
};

// Layer III stream, ID3v2 tags skipped. Nullopt when no frame is found.
std::optional<SoundLength> mp3Length(const std::string& bytes);
// RIFF WAVE with a "fmt " and a "data" chunk. Nullopt when malformed.
std::optional<SoundLength> wavLength(const std::string& bytes);
// Either of the above, chosen by the content. Nullopt for anything else.
std::optional<SoundLength> soundLength(const std::string& bytes);

}  // namespace engine
