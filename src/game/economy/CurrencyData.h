// CurrencyData: what the game knows about each currency besides its amount: the start value,
// the counter's icon and the template of one flying coin. A data asset ("Data/CurrencyData")
// holding a CurrencyType -> CurrencyDataContainer dictionary, stored as two parallel lists.
#pragma once

#include "game/economy/CurrencySaveController.h"
#include "game/flow/SerializedDictionary.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <cstdint>
#include <string>

namespace Game {

struct CurrencyDataContainer {
    int32_t startValue = 0;
    // Resource path of the counter's icon image.
    std::string icon;
    // One flying currency item; the counter's pool clones it.
    Engine::AssetRef<Engine::Template> currencyTemplate;

    static void Reflect(Engine::TypeBuilder<CurrencyDataContainer>& t) {
        t.Field("startValue", &CurrencyDataContainer::startValue)
            .Field("icon", &CurrencyDataContainer::icon)
            .Field("currencyTemplate", &CurrencyDataContainer::currencyTemplate);
    }
};

class CurrencyData : public Engine::DataAsset,
                     public SerializedDictionary<CurrencyType, CurrencyDataContainer> {
public:
    static void Reflect(Engine::TypeBuilder<CurrencyData>& t) { ReflectDictionary(t); }
};

} // namespace Game
