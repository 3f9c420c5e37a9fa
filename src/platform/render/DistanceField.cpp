#include "platform/render/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Stands for "no such pixel": squares of real distances stay far below it, and it never meets
// infinity arithmetic.
constexpr float Far = 1e20f;

// Squared distance transform of one line in place: f[i] becomes min_j (i - j)^2 + f[j]. `v` holds
// the parabolas of the lower envelope, `z` where each takes over; `d` is scratch.
void TransformLine(float* f, int n, int stride, std::vector<int>& v, std::vector<float>& z,
                   std::vector<float>& d) {
    auto height = [&](int q) { return f[q * stride] + static_cast<float>(q) * q; };
    int k = 0;
    v[0] = 0;
    z[0] = -Far;
    z[1] = Far;
    for (int q = 1; q < n; ++q) {
        float s = (height(q) - height(v[k])) / (2.0f * (q - v[k]));
        while (s <= z[k]) { // never past k = 0: z[0] is below any crossing
            --k;
            s = (height(q) - height(v[k])) / (2.0f * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = Far;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k] * stride];
    }
    for (int q = 0; q < n; ++q)
        f[q * stride] = d[q];
}

void Transform(std::vector<float>& grid, int w, int h) {
    int n = std::max(w, h);
    std::vector<int> v(n);
    std::vector<float> z(n + 1), d(n);
    for (int x = 0; x < w; ++x)
        TransformLine(&grid[x], h, w, v, z, d);
    for (int y = 0; y < h; ++y)
        TransformLine(&grid[static_cast<size_t>(y) * w], w, 1, v, z, d);
}

} // namespace

DistanceField DistanceField::FromCoverage(const uint8_t* coverage, int w, int h, int factor, float onEdge,
                                          float perPixel) {
    DistanceField out;
    if (!coverage || w <= 0 || h <= 0 || factor <= 0 || w % factor || h % factor) return out;
    // Squared distances to the nearest inside and outside pixel; a partly covered pixel is
    // taken as an edge that far (in fine pixels) from its centre.
    size_t n = static_cast<size_t>(w) * h;
    std::vector<float> outer(n), inner(n);
    for (size_t i = 0; i < n; ++i) {
        float a = coverage[i] / 255.0f;
        if (coverage[i] == 255) {
            outer[i] = 0;
            inner[i] = Far;
        } else if (coverage[i] == 0) {
            outer[i] = Far;
            inner[i] = 0;
        } else {
            float e = 0.5f - a;
            outer[i] = e > 0 ? e * e : 0;
            inner[i] = e < 0 ? e * e : 0;
        }
    }
    Transform(outer, w, h);
    Transform(inner, w, h);

    // Each result pixel averages the signed distances of its fine pixels: the mean of a field
    // that is close to linear near the edge is its value at the block's centre.
    out.width = w / factor;
    out.height = h / factor;
    out.values.resize(static_cast<size_t>(out.width) * out.height);
    float perFine = perPixel / static_cast<float>(factor);
    float blockArea = static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float sum = 0;
            for (int fy = 0; fy < factor; ++fy)
                for (int fx = 0; fx < factor; ++fx) {
                    size_t i = static_cast<size_t>(y * factor + fy) * w + (x * factor + fx);
                    sum += std::sqrt(inner[i]) - std::sqrt(outer[i]);
                }
            float value = onEdge + perFine * sum / blockArea;
            out.values[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
        }
    return out;
}

} // namespace Engine
