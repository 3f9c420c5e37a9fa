#include "game/services/LanguageSource.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"

namespace Game {

void LanguageSource::OnCreate() {
    auto& localization = Engine::Localization::Current();
    // A failed load keeps the terms the service has (its own file, or none).
    if (!termsPath.empty() && !localization.Load(termsPath))
        Engine::Log::Error(GetObject().Path() + ": LanguageSource.termsPath \"" + termsPath +
                           "\" gives no terms; keeping the loaded ones");
    localization.DetectLanguage();
}

} // namespace Game

TR_COMPONENT(Game::LanguageSource, "LanguageSource")
