// DebugOptions: the level-navigation options registered with the debug console for testing.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

#include <memory>
#include <string>

namespace Game {

class DebugOptions {
public:
    // The registered options object (created once after the first scene loaded).
    static DebugOptions* Current();
    // Creates the options, stores them in Current() and registers them with the debug console.
    static DebugOptions& Create();
    static constexpr const char* ConsoleTitle = "Levels";

    Engine::Event<const std::string&> PropertyChanged;
    void OnPropertyChanged(const std::string& name) { PropertyChanged.Invoke(name); }

    void NextLevel();
    void RestartLevel();
    void PrevLevel();
    void ClearPreferences();
    int32_t GetGoToLevel() const;
    void SetGoToLevel(int32_t level);

    static void Reflect(Engine::TypeBuilder<DebugOptions>& t);
};

} // namespace Game
