// MoneyCreator: builds the pile of money bundles that hangs below the runner's hand on the
// finish board, one bundle per `spacing` straight down from the creator's origin.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <cstdint>

namespace Game {

class MoneyCreator : public Engine::Component {
public:
    // One money bundle.
    Engine::AssetRef<Engine::Template> moneyTemplate;

    // Clones `amount` bundles under this object at local (0, -i x spacing, 0), turned as the
    // finish (unturned in the world on a straight finish).
    void SpawnObjects(int32_t amount, float spacing);

    static void Reflect(Engine::TypeBuilder<MoneyCreator>& t);
};

} // namespace Game
