// Glass: the glass of one cup look: which material slot of the liquid mesh colours each liquid
// layer, and what each layer adds to the look's value.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <vector>

namespace Game {

class Glass : public Engine::Component {
public:
    // For liquid layer k (0, 1, 2): the material slot of the look's liquid renderer.
    std::vector<int32_t> materialIndexes;
    int32_t liquidPrice = 0;

    static void Reflect(Engine::TypeBuilder<Glass>& t) {
        t.Field("materialIndexes", &Glass::materialIndexes).Field("liquidPrice", &Glass::liquidPrice);
    }
};

} // namespace Game
