// Colour and opacity bytes read as fractions of 255: the one place where the
// engine and its renderers multiply, premultiply and convert them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/types.h"

namespace engine {

// a * b / 255 rounded to the nearest byte (255 is odd: there are no ties), so
// 255 leaves a byte as it is and a cascade of full opacity loses nothing.
constexpr uint8_t mulByte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

constexpr Color3B mulColor(Color3B a, Color3B b) {
    return {mulByte(a.r, b.r), mulByte(a.g, b.g), mulByte(a.b, b.b)};
}

// A colour tinted by a cascaded colour and opacity.
constexpr Color4B modulateColor(Color4B c, Color3B tint, uint8_t opacity) {
    return {mulByte(c.r, tint.r), mulByte(c.g, tint.g), mulByte(c.b, tint.b), mulByte(c.a, opacity)};
}

// a * b / 255 rounded down: at most one level below mulByte, equal to it
// when either is 0 or 255. What the SDL renderer's blending passes use.
constexpr uint8_t mulByteFloor(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(static_cast<unsigned>(a) * b / 255u);
}

// The colour channels scaled by alpha, as premultiplied blending wants its
// modulation.
constexpr Color4B premultiplyFloor(Color4B c) {
    return {mulByteFloor(c.r, c.a), mulByteFloor(c.g, c.a), mulByteFloor(c.b, c.a), c.a};
}

// A fraction 0..1 (clamped) to the nearest byte.
inline uint8_t unitToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

inline Color4B unitToColor(const Color4F& c) {
    return {unitToByte(c.r), unitToByte(c.g), unitToByte(c.b), unitToByte(c.a)};
}

}  // namespace engine
