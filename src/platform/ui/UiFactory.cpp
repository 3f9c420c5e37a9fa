/*
 * Builds widgets by stacking helpers: the rect helper makes the child object and its
 * RectTransform, and the others add a component to it and set its look. Icons are built on images,
 * buttons on panels and labels. Callers get a reference to the new component, while the object
 * itself belongs to the tree it was added to.
 */
#include "platform/ui/UiFactory.h"

#include "platform/core/Log.h"

namespace Engine::UI::UiFactory {

Canvas& CreateCanvas(Scene& scene, const std::string& name, int sortingOrder, SceneObject* parent) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.AddComponent<RectTransform>();
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

RectTransform& CreateRect(SceneObject& parent, const std::string& name, Vec2 size) {
    Scene* scene = parent.GetScene();
    SceneObject* o;
    // A parent outside a scene has no scene to create through, so the child is made here and
    // handed over. The raw pointer is taken before the move, which leaves `child` empty.
    if (scene) {
        o = &scene->CreateObject(name, &parent);
    } else {
        auto child = std::make_unique<SceneObject>(name);
        o = child.get();
        parent.AdoptChild(std::move(child));
    }
    RectTransform& r = o->AddComponent<RectTransform>();
    r.SetSizeDelta(size);
    return r;
}

RectTransform& CreateStretched(SceneObject& parent, const std::string& name) {
    RectTransform& r = CreateRect(parent, name, {0, 0});
    r.Stretch();
    return r;
}

Image& CreatePanel(SceneObject& parent, const std::string& name, Vec2 size, Engine::Color color,
                   float radius) {
    RectTransform& r = CreateRect(parent, name, size);
    Image& image = r.GetObject().AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.shadow = true;
    return image;
}

Image& CreateImage(SceneObject& parent, const std::string& name, const std::string& sprite, Vec2 size) {
    RectTransform& r = CreateRect(parent, name, size);
    Image& image = r.GetObject().AddComponent<Image>();
    // An empty sprite name is allowed and logs nothing. A failed lookup is only logged, so the
    // caller still gets an image.
    if (!sprite.empty() && !image.SetSprite(sprite))
        Log::Error("ui image '" + name + "': no sprite \"" + sprite + "\"");
    return image;
}

Image& CreateIcon(SceneObject& parent, const std::string& name, const std::string& icon, float size,
                  Engine::Color color) {
    Image& image = CreateImage(parent, name, "Icon/" + icon, {size, size});
    image.color = color;
    image.preserveAspect = true;
    // Hit-testing skips this graphic, so a touch on the icon reaches what lies beneath it.
    image.raycastTarget = false;
    return image;
}

Text& CreateText(SceneObject& parent, const std::string& name, const std::string& text, float fontSize,
                 Vec2 size, Engine::Color color) {
    RectTransform& r = CreateRect(parent, name, size);
    Text& label = r.GetObject().AddComponent<Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

Button& CreateButton(SceneObject& parent, const std::string& name, const std::string& label, Vec2 size,
                     Engine::Color color, Engine::Color labelColor) {
    // Raised before anything is built, so background and label share the height: 100 becomes 140.
    if (size.y < Style::MinButtonHeight) size.y = Style::MinButtonHeight;
    Image& background = CreatePanel(parent, name, size, color, Style::ButtonRadius);
    SceneObject& o = background.GetObject();
    Button& button = o.AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(&background);
    if (!label.empty()) {
        // With the height at least 140, 0.4 of it is at least 56, so the cap of 56 decides the
        // size.
        Text& text = CreateText(o, "Label", label, std::min(56.0f, size.y * 0.4f), size, labelColor);
        text.GetRectTransform()->Stretch();
        text.bestFit = true;
        // Fitting gets the range from 20 up to the starting font size.
        text.maxSize = text.fontSize;
        text.minSize = 20;
        text.wrap = false;
    }
    return button;
}

} // namespace Engine::UI::UiFactory
