// LevelTextSetter: keeps the level caption showing the saved level number (" 12"), refreshed on
// every game-state change, whatever the states. The text around the number is the layout's.
//
// The caption is written to `Caption()` and, when set, to the label component `text`, which
// must implement ICaptionLabel (the UI's text label does).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>
#include <string_view>

namespace Game {

class ICaptionLabel {
public:
    virtual ~ICaptionLabel() = default;
    virtual void SetText(std::string_view text) = 0;
};

class LevelTextSetter : public Engine::Component {
public:
    // The caption label (set in the scene); a component implementing ICaptionLabel.
    Engine::Ref<Engine::Component> text;

    void OnCreate() override;
    void OnDestroy() override;

    // The caption as last written; empty before the first state change.
    const std::string& Caption() const { return _caption; }

    static void Reflect(Engine::TypeBuilder<LevelTextSetter>& t);

private:
    void Refresh();

    std::string _caption;
    bool _reportedBadLabel = false;
};

} // namespace Game
