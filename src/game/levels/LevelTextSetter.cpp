// LevelTextSetter: caption refresh on game-state changes.
#include "game/levels/LevelTextSetter.h"

#include "game/flow/EventManager.h"
#include "game/levels/SavedLevel.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Game {

void LevelTextSetter::Reflect(Engine::TypeBuilder<LevelTextSetter>& t) {
    t.Field("text", &LevelTextSetter::text);
}

void LevelTextSetter::OnCreate() {
    EventManager::GameStateChanged().Add(this, [this](GameState, GameState) { Refresh(); });
}

// The hub outlives every component; a listener left behind would write to a freed caption.
void LevelTextSetter::OnDestroy() {
    EventManager::GameStateChanged().Remove(this);
}

void LevelTextSetter::Refresh() {
    // Built piece by piece: GCC 12 warns falsely about copying " " into the string at -O3.
    _caption.assign(1, ' ');
    _caption += std::to_string(SavedLevel::Get());
    Engine::Component* target = text.Get();
    if (!target) return;
    if (auto* label = dynamic_cast<ICaptionLabel*>(target)) {
        label->SetText(_caption);
    } else if (!_reportedBadLabel) {
        _reportedBadLabel = true;
        Engine::Log::Error("LevelTextSetter '" + GetObject().Path() + "': text is not a text label");
    }
}

} // namespace Game

TR_COMPONENT(Game::LevelTextSetter, "LevelTextSetter")
