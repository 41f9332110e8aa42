// The size a picture file claims, read from its first bytes before anything
// is decoded, and the largest picture the engine agrees to decode.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Far above the largest picture the app ships (1664 x 960), far below what
// would take the memory of a small device (4096 x 4096 x 4 bytes = 64 MiB).
inline constexpr int kMaxPictureSide = 4096;

// Width and height from a PNG signature and IHDR chunk; nullopt when the
// bytes are not the start of a PNG file.
std::optional<PictureSize> readPngSize(const unsigned char* bytes, size_t size);
// The same from a file's first bytes.
std::optional<PictureSize> readPngSize(const std::string& fullPath);

// Whether the file at `fullPath` may be handed to a decoder: a PNG that
// claims neither side 0 nor above kMaxPictureSide is fine, as is any file
// that is no PNG at all (its decoder judges it). Else false, with one warning
// naming the file.
bool pictureSizeAcceptable(const std::string& fullPath);

}  // namespace engine
