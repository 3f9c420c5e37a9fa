// UiFactory: widgets built in code with the game's look: rounded panels with a soft drop shadow,
// bold Comfortaa labels, buttons at least 140 units tall, icons from Font Awesome. Screens made
// in code and the debug console use these; content can describe the same objects in JSON.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>

namespace Engine::UI {

namespace Style {
inline constexpr float MinButtonHeight = 140;
inline constexpr float SafeMargin = 80; // keep clear of the top and bottom (notches, home bars)
inline constexpr float PanelRadius = 36;
inline constexpr float ButtonRadius = 40;
inline const Engine::Color Accent = Rgb(0xFF8A1F); // the main action
inline const Engine::Color AccentDark = Rgb(0xD96A00);
inline const Engine::Color Positive = Rgb(0x37C46B);
inline const Engine::Color PanelColor = Rgb(0xFFFFFF);
inline const Engine::Color PanelTint = Rgb(0xF3F5FB);
inline const Engine::Color TextDark = Rgb(0x33364A);
inline const Engine::Color TextLight = Rgb(0xFFFFFF);
inline const Engine::Color Gold = Rgb(0xFFC93C);
inline const Engine::Color Dim = Engine::Color(0.08f, 0.09f, 0.16f, 0.6f);
} // namespace Style

namespace UiFactory {
// A root canvas object (with its rectangle) at the scene root or under `parent`.
Canvas& CreateCanvas(Scene& scene, const std::string& name, int sortingOrder = 0,
                     SceneObject* parent = nullptr);
// A rectangle child: centred anchors, the given size.
RectTransform& CreateRect(SceneObject& parent, const std::string& name, Vec2 size = {100, 100});
// A rectangle stretched over the whole parent.
RectTransform& CreateStretched(SceneObject& parent, const std::string& name);
// A rounded panel with a soft shadow.
Image& CreatePanel(SceneObject& parent, const std::string& name, Vec2 size,
                   Engine::Color color = Style::PanelColor, float radius = Style::PanelRadius);
Image& CreateImage(SceneObject& parent, const std::string& name, const std::string& sprite, Vec2 size);
// An icon image from the icon font ("star", "cog", "trophy"...).
Image& CreateIcon(SceneObject& parent, const std::string& name, const std::string& icon, float size,
                  Engine::Color color = Style::TextDark);
Text& CreateText(SceneObject& parent, const std::string& name, const std::string& text, float fontSize,
                 Vec2 size, Engine::Color color = Style::TextDark);
// A rounded button with a label; its Image is the target graphic.
Button& CreateButton(SceneObject& parent, const std::string& name, const std::string& label, Vec2 size,
                     Engine::Color color = Style::Accent, Engine::Color labelColor = Style::TextLight);
} // namespace UiFactory

// Font Awesome icons by name: the codepoint, or 0 for an unknown name.
uint32_t IconCodepoint(std::string_view name);
std::vector<std::string> IconNames();

} // namespace Engine::UI
