#include "engine/density.h"

#include <cmath>

namespace engine {

std::string densityVariantPath(const std::string& path, int density) {
    if (density <= 1) return path;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, at) + "@" + std::to_string(density) + "x" + path.substr(at);
}

int chooseDensity(float pixelsPerPoint, const std::vector<int>& available) {
    if (!(pixelsPerPoint > 0.f)) return 1;
    // Closest by ratio, except that one magnified beyond kMaxMagnification
    // gives way to a denser one: a picture shown a little shrunk stays crisp,
    // one blown up goes soft.
    auto miss = [&](int d) {
        const float m = pixelsPerPoint / static_cast<float>(d);
        return std::fabs(std::log(m)) + (m > kMaxMagnification ? 100.f : 0.f);
    };
    int best = 1;
    for (int d : available)
        if (d > 1 && miss(d) < miss(best)) best = d;
    return best;
}

}  // namespace engine
