// Recorded takes compressed as Ogg Vorbis (libvorbisenc), the codec the
// desktop's SDL2_mixer plays. Its own library beside the learning store, wired
// in by the desktop entry and the tests; the scenes never see the codec.
#pragma once

#include "shell/RecordedVoices.h"

class VorbisTakeEncoder final : public TakeEncoder {
public:
    const char* extension() const override { return "ogg"; }
    const char* format() const override { return "ogg-vorbis"; }
    // Variable bit rate at quality 0.4 (about 64 kbit/s for a mono voice).
    std::optional<std::string> encode(const std::vector<float>& samples, int sampleRate) const override;
};
