// Pictures drawn enlarged come in denser variants: "a/b@2x.png" holds twice
// the pixels of "a/b.png" each way for the same size in points. A node keeps
// its size in points whichever variant draws it.
#pragma once

#include <string>
#include <vector>

namespace engine {

inline constexpr int kMaxDensity = 4;
// Screen pixels a picture pixel may cover before a denser variant takes over.
inline constexpr float kMaxMagnification = 1.25f;

// "a/b.png", 2 -> "a/b@2x.png"; density 1 is the path itself.
std::string densityVariantPath(const std::string& path, int density);

// Of `available` (densities; 1, the picture itself, is always there), the one
// whose pixels come closest to one a screen pixel when the picture is drawn at
// `pixelsPerPoint` screen pixels a point, closeness measured as a ratio either
// way; one that would be magnified more than kMaxMagnification is passed over
// for a denser one when there is one.
int chooseDensity(float pixelsPerPoint, const std::vector<int>& available);

}  // namespace engine
