// Image: a sprite (or a plain tint, or a rounded panel shape) filling its rectangle. Filled
// images show a fraction (horizontal, vertical or radial); preserveAspect fits the sprite
// inside without stretching; an optional material lets a shine sweep across (the renderer
// reads its _Shine* parameters). Sprites are named in content ("Coin", "Panel", "Icon/star").
#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace Engine::UI {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    TR_NESTED_ENUM(Type, {"Simple", 0}, {"Sliced", 1}, {"Filled", 2})
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    TR_NESTED_ENUM(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2})
    // Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial360: Bottom 0, Right 1,
    // Top 2, Left 3.
    enum class Origin { Left = 0, Right = 1, Bottom = 2, Top = 3 };

    AssetRef<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    AssetRef<Material> material;
    // Drawn as a rounded rectangle (no sprite needed) when above 0: panels and buttons.
    float cornerRadius = 0;
    // A soft drop shadow under rounded shapes and sprites.
    bool shadow = false;
    Vec2 shadowOffset{0, -8};
    float shadowBlur = 18;
    Color shadowColor{0.1f, 0.1f, 0.2f, 0.22f};

    std::shared_ptr<Sprite> GetSprite() const { return sprite.asset; }
    // Sets the sprite (and its name, so saving and cloning keep it).
    void SetSprite(std::shared_ptr<Sprite> s);
    // By name, as content names sprites; false (and no change) when there is no such sprite.
    bool SetSprite(std::string_view name);
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float v);
    void SetMaterial(std::shared_ptr<Material> m);
    std::shared_ptr<Material> GetMaterial() const { return material.asset; }
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    void Draw(DrawContext& context) const override;
    float PreferredSize(int axis) const override;

    static void Reflect(TypeBuilder<Image>& t);
};

} // namespace Engine::UI
