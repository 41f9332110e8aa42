// MP3 lengths through libmpg123, from bytes in memory: every frame is
// counted, tags are skipped, and with a LAME tag the encoder's delay and
// padding come off (the gapless length). Desktop and headless builds.
// Limitations: the whole file is in memory first; not built for the browser.
// Dependencies: libmpg123.
#include "mp3_duration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <mpg123.h>

namespace engine {

namespace {

// libmpg123 reads the bytes in memory through these, as it would a file.
struct MemoryStream {
    const std::string& bytes;
    size_t pos = 0;
};

mpg123_ssize_t readStream(void* handle, void* out, size_t count) {
    auto* s = static_cast<MemoryStream*>(handle);
    const size_t n = std::min(count, s->bytes.size() - s->pos);
    std::memcpy(out, s->bytes.data() + s->pos, n);
    s->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seekStream(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    const off_t base = whence == SEEK_SET ? 0
                       : whence == SEEK_CUR ? static_cast<off_t>(s->pos)
                       : whence == SEEK_END ? static_cast<off_t>(s->bytes.size())
                                            : -1;
    if (base < 0 || offset < -base || offset > static_cast<off_t>(s->bytes.size()) - base) return -1;
    s->pos = static_cast<size_t>(base + offset);
    return static_cast<off_t>(s->pos);
}

}  // namespace

std::optional<SoundLength> mp3Length(const std::string& bytes) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &error), &mpg123_delete);
    if (!mh) return std::nullopt;
    // Gapless: the LAME tag's encoder delay and padding come off the length.
    // One stream only: a second one glued on (another rate) ends the sound.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN, 0.);
    MemoryStream stream{bytes};
    if (mpg123_replace_reader_handle(mh.get(), &readStream, &seekStream, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.get(), &stream) != MPG123_OK)
        return std::nullopt;
    long rate = 0;
    int channels = 0, encoding = 0;
    // No frame found: no sound.
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return std::nullopt;
    // Every frame is counted, not guessed from the first one's size.
    if (mpg123_scan(mh.get()) != MPG123_OK) return std::nullopt;
    const off_t samples = mpg123_length(mh.get());
    if (samples < 0) return std::nullopt;
    long delay = -1;
    mpg123_getstate(mh.get(), MPG123_ENC_DELAY, &delay, nullptr);
    SoundLength len;
    len.samples = static_cast<int64_t>(samples);
    len.sampleRate = static_cast<int>(rate);
    len.exact = delay >= 0;
    return len;
}

}  // namespace engine
