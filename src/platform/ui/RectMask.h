// RectMask: clips the drawing of its children to its own rectangle (the rectangle's screen
// bounds), and the pointer too: a child outside the mask is neither seen nor hit. Masks nest
// (the clip is the intersection).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine::UI {

class RectMask : public Component {
public:
    static void Reflect(TypeBuilder<RectMask>& t);
};

} // namespace Engine::UI
