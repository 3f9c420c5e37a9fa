// CanvasGroup: alpha and input for a whole subtree. Alphas multiply down the tree; a group
// that is not interactable makes the selectables below it ignore presses; a group that does not
// block rays lets the pointer through to what lies beneath. A blocking group with a graphic
// that catches rays (a fade cover) swallows every press beneath it. ignoreParentGroups stops
// the effect of groups above.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine::UI {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts = v; }

    // The combined effect of the enabled groups on `object` and above.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State Of(const SceneObject& object);

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

} // namespace Engine::UI
