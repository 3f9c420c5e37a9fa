// DistanceField: signed-distance images from coverage bitmaps, by an exact Euclidean distance
// transform (two separable passes of the lower envelope of parabolas), linear in the pixels.
// Glyphs are rasterised oversampled with stb_truetype and turned into distance fields here:
// tens of times faster than measuring each pixel against every curve of the outline, which
// made the start-up wait on the icon glyphs.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

struct DistanceField {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values; // onEdge + perPixel * distance, inside positive; clamped to 0..255

    // `coverage` is w x h bytes (255 inside, 0 outside, antialiased between), `factor` times
    // finer than the result; w and h are multiples of `factor`. Distances are in result pixels,
    // measured from each result pixel's centre.
    static DistanceField FromCoverage(const uint8_t* coverage, int w, int h, int factor, float onEdge,
                                      float perPixel);
};

} // namespace Engine
