// SafeArea: keeps a rectangle out of the strips of the screen that a notch, rounded corners or
// a home bar cover (Input::SafeAreaInsets). Put it on a panel stretched over the whole screen
// (anchors 0..1 under the root canvas): its anchors are pulled in by the insets, so whatever is
// anchored to its edges (top pills, a bottom bar) stays clear of them. Full-screen backgrounds
// belong outside it, since they should run under the notch.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

namespace Engine::UI {

class SafeArea : public Component {
public:
    void OnEnable() override;
    void OnLateUpdate() override;

    // Anchors (min, max) that keep a screen-covering rectangle inside the safe area.
    static void AnchorsFor(Vec2 screen, Input::Insets insets, Vec2& min, Vec2& max);

    static void Reflect(TypeBuilder<SafeArea>& t);

private:
    void Apply();
    Vec2 _screen{0.0f};
    Input::Insets _insets;
    bool _applied = false;
};

} // namespace Engine::UI
