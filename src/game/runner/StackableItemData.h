// StackableItemData: tuning shared by every cup (the join punch and the knock-off jump).
#pragma once

#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"

namespace Game {

class StackableItemData : public Engine::DataAsset {
public:
    float scaleMultiplier = 0.5f;
    float scaleDuration = 0.5f; // seconds
    float jumpRadius = 1.25f;
    float jumpHeight = 1.0f;
    float jumpDuration = 0.5f; // seconds

    static void Reflect(Engine::TypeBuilder<StackableItemData>& t) {
        t.Field("scaleMultiplier", &StackableItemData::scaleMultiplier)
            .Field("scaleDuration", &StackableItemData::scaleDuration)
            .Field("jumpRadius", &StackableItemData::jumpRadius)
            .Field("jumpHeight", &StackableItemData::jumpHeight)
            .Field("jumpDuration", &StackableItemData::jumpDuration);
    }
};

} // namespace Game
