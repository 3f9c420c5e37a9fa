// LanguageSource: the scene's source of translated texts. When created it loads its terms file
// into the localization service and picks the device's language among the loaded ones (while
// detection is on). The feature switches deactivate its object when localization is off; the
// service then keeps its own terms in English.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace Game {

class LanguageSource : public Engine::Component {
public:
    std::string termsPath = "Localization/Terms";

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<LanguageSource>& t) {
        t.Field("termsPath", &LanguageSource::termsPath);
    }
};

} // namespace Game
