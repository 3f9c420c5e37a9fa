#include "platform/ui/SafeArea.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::SafeArea, "SafeArea")

void SafeArea::Reflect(TypeBuilder<SafeArea>&) {}

void SafeArea::AnchorsFor(Vec2 screen, Input::Insets insets, Vec2& min, Vec2& max) {
    min = Vec2(0.0f);
    max = Vec2(1.0f);
    if (!(screen.x > 0) || !(screen.y > 0)) return;
    // Insets that leave less than half the screen are nonsense from the device: ignored.
    if (insets.left + insets.right > screen.x * 0.5f || insets.bottom + insets.top > screen.y * 0.5f) return;
    min = Vec2(insets.left / screen.x, insets.bottom / screen.y);
    max = Vec2(1.0f - insets.right / screen.x, 1.0f - insets.top / screen.y);
}

void SafeArea::OnEnable() {
    _applied = false;
    Apply();
}

void SafeArea::OnLateUpdate() {
    Apply();
}

void SafeArea::Apply() {
    Vec2 screen = Input::ScreenSize();
    Input::Insets insets = Input::SafeAreaInsets();
    // Only a change moves anything: a panel sliding by its anchored position is left alone.
    if (_applied && screen == _screen && insets == _insets) return;
    RectTransform* rect = GetObject().GetComponent<RectTransform>();
    if (!rect) return;
    Vec2 min, max;
    AnchorsFor(screen, insets, min, max);
    if (rect->AnchorMin() != min || rect->AnchorMax() != max) rect->SetAnchors(min, max);
    _screen = screen;
    _insets = insets;
    _applied = true;
}

} // namespace Engine::UI
