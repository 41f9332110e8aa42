/*
 * Reads a picture's width and height from the first 24 bytes of a PNG file, without decoding it,
 * and refuses PNG files whose header is broken or whose sides are out of range. Both functions
 * that take a path read the same header and hand it to the buffer version of readPngSize.
 */
#include "engine/picture_header.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderBytes = 24;  // signature, IHDR length and type, width, height

uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before the shift, since a byte of 128 or more shifted by 24 would not
    // fit an int of 32 bits; the bytes 0, 0, 1, 0 give 256.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

std::optional<PictureSize> readPngSize(const unsigned char* bytes, size_t size) {
    // The length is tested first, so the comparisons and reads after it stay within the buffer.
    if (size < kHeaderBytes || !std::equal(kSignature, kSignature + 8, bytes) ||
        !std::equal(bytes + 12, bytes + 16, reinterpret_cast<const unsigned char*>("IHDR")))
        return std::nullopt;
    const uint32_t w = bigEndian32(bytes + 16), h = bigEndian32(bytes + 20);
    // PNG sides are at most 2^31 - 1; anything wider is no PNG header.
    if (w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PictureSize> readPngSize(const std::string& fullPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(FileUtils::openRegularStream(fullPath), &std::fclose);
    if (!f) return std::nullopt;
    unsigned char header[kHeaderBytes];
    const size_t got = std::fread(header, 1, sizeof header, f.get());
    return readPngSize(header, got);
}

bool pictureSizeAcceptable(const std::string& fullPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(FileUtils::openRegularStream(fullPath), &std::fclose);
    if (!f) return true;  // the decoder reports what it cannot open
    unsigned char header[kHeaderBytes];
    const size_t got = std::fread(header, 1, sizeof header, f.get());
    // Only a file that starts as a PNG is judged here: one of 20 bytes with the signature goes on
    // and is refused as broken, while one in another format passes.
    if (got < 8 || !std::equal(kSignature, kSignature + 8, header)) return true;
    const auto size = readPngSize(header, got);
    if (!size) {
        logWarning("picture %s refused: its PNG header is broken", fullPath.c_str());
        return false;
    }
    if (size->width == 0 || size->height == 0 || size->width > kMaxPictureSide || size->height > kMaxPictureSide) {
        logWarning("picture %s refused: it claims %d x %d pixels, more than %d x %d", fullPath.c_str(), size->width,
                   size->height, kMaxPictureSide, kMaxPictureSide);
        return false;
    }
    return true;
}

}  // namespace engine
