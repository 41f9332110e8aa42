// Playing time of sound files without decoding them: Ogg Vorbis from its last page, MP3 (every frame
// counted; with a LAME tag the exact gapless length, the encoder's delay and
// padding taken off) and RIFF WAV from its header. Used by the virtual audio
// backend to end sounds on time, and by the SDL backend to choose between
// streaming and decoding. MP3 is read by libmpg123; the browser build, whose
// library stack has none, reads the frame headers itself.
// Limitations: MP3 and WAV only; the browser's reader knows Layer III only
// and, without a LAME tag, counts whole frames.
// Dependencies: libmpg123 (desktop), else the standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct SoundLength {
    int64_t samples = 0;  // per channel
    int sampleRate = 0;
    bool exact = false;  // gapless, from a LAME tag or a WAV header; else the frames' full length
    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples) / sampleRate : 0.0; }
};

// MPEG audio stream, tags skipped. Nullopt when no frame is found.
std::optional<SoundLength> mp3Length(const std::string& bytes);
// The browser build's mp3Length: Layer III frame headers and the Xing/Info +
// LAME tag. Without a LAME tag it counts whole frames, where libmpg123 also
// takes off its decoder's delay of 529 samples when there is an Info tag.
std::optional<SoundLength> mp3LengthFromFrames(const std::string& bytes);
// RIFF WAVE with a "fmt " and a "data" chunk. Nullopt when malformed.
std::optional<SoundLength> wavLength(const std::string& bytes);
// Ogg Vorbis: the rate of its identification header, the samples of its last
// page's granule position. Nullopt when it is not Ogg Vorbis.
std::optional<SoundLength> oggVorbisLength(const std::string& bytes);
// Any of the above, chosen by the content. Nullopt for anything else.
std::optional<SoundLength> soundLength(const std::string& bytes);

}  // namespace engine
