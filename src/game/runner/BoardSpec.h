// BoardSpec: one step of the finish's vertical money board; its label shows the money the step
// stands for.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/TextMesh.h"

#include <string>

namespace Game {

class BoardSpec : public Engine::Component {
public:
    // The step's text label.
    Engine::Ref<Engine::TextMesh> number;

    // The label's text (empty without a label).
    std::string Text() const { return number ? number->text : std::string(); }
    void SetText(std::string text) {
        if (number) number->SetText(std::move(text));
    }

    static void Reflect(Engine::TypeBuilder<BoardSpec>& t) { t.Field("number", &BoardSpec::number); }
};

} // namespace Game
