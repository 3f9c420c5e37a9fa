// CaptionLabel: the level caption's label. The level caption setter writes the caption (" 12")
// here, and the label shows it after its prefix on the text label of its object ("LEVEL 12").
#pragma once

#include "game/levels/LevelTextSetter.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace Game {

class CaptionLabel : public Engine::Component, public ICaptionLabel {
public:
    std::string prefix;

    void SetText(std::string_view text) override;

    static void Reflect(Engine::TypeBuilder<CaptionLabel>& t) { t.Field("prefix", &CaptionLabel::prefix); }
};

} // namespace Game
