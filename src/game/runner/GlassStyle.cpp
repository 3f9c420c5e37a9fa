/*
 * Copies the look of the worn cup style into one shared glass material. OnCreate clones that
 * material before anything changes it, Apply then writes either the style or the clone into it, on
 * enable and on each wardrobe change, and OnDestroy writes the clone back.
 */
#include "game/runner/GlassStyle.h"

#include "game/economy/Wardrobe.h"

namespace Game {

void GlassStyle::Reflect(Engine::TypeBuilder<GlassStyle>& t) {
    t.Field("catalog", &GlassStyle::catalog).Field("glass", &GlassStyle::glass);
}

void GlassStyle::CopyLook(const Engine::Material& from, Engine::Material& to) {
    to.color = from.color;
    to.emission = from.emission;
    to.transparent = from.transparent;
    to.rimStrength = from.rimStrength;
    to.rimColor = from.rimColor;
    to.specular = from.specular;
    to.shininess = from.shininess;
    to.MarkChanged();
}

void GlassStyle::OnCreate() {
    if (glass) _authored = glass->Clone();
}

void GlassStyle::OnEnable() {
    Wardrobe::Changed().Add(this, [this] { Apply(); });
    Apply();
}

void GlassStyle::OnDisable() {
    Wardrobe::Changed().Remove(this);
}

void GlassStyle::OnDestroy() {
    // The material is shared by the whole run (and by tests after it): leave it as authored.
    if (glass && _authored) CopyLook(*_authored, *glass);
}

void GlassStyle::Apply() {
    if (!glass || !_authored) return;
    const ShopItem* style = catalog ? Wardrobe::Worn(*catalog, ShopItem::Kind::CupStyle) : nullptr;
    // The fallback is the clone and not the current glass, which may still hold the colours of the
    // style worn before.
    CopyLook(style && style->glass ? *style->glass : *_authored, *glass);
}

} // namespace Game

TR_COMPONENT(Game::GlassStyle, "GlassStyle")
