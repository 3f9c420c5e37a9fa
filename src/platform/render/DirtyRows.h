// The rows of an atlas changed since the renderer last sent it, so that it sends only those.
#pragma once

#include <algorithm>

namespace Engine {

struct DirtyRows {
    int low = 0, high = -1; // none when low > high

    static DirtyRows All(int height) { return {0, height - 1}; }
    void Add(int first, int last) {
        low = std::min(low, first);
        high = std::max(high, last);
    }
    // None left; `height` keeps `low` past every row.
    void Clear(int height) {
        low = height;
        high = -1;
    }
};

} // namespace Engine
