/*
 * Merges the bounds of mesh renderers into one box and derives a scale from its size. Both
 * GetBounds overloads collect through AddBelow, which starts at the children, so the single-object
 * one adds the object's own renderer itself.
 */
#include "game/runner/BoundCalculator.h"

#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace Game {

namespace {

void AddBelow(const Engine::SceneObject& object, Engine::Bounds& box) {
    std::vector<Engine::MeshRenderer*> renderers;
    for (const auto& child : object.Children())
        child->GetComponentsInChildren(renderers, false);
    for (Engine::MeshRenderer* r : renderers)
        box.Encapsulate(r->GetBounds());
}

} // namespace

Engine::Bounds BoundCalculator::GetBounds(const std::vector<const Engine::SceneObject*>& objects) {
    Engine::Bounds box;
    for (const Engine::SceneObject* o : objects)
        if (o) AddBelow(*o, box);
    return box;
}

Engine::Bounds BoundCalculator::GetBounds(const Engine::SceneObject& object) {
    Engine::Bounds box;
    if (auto* own = object.GetComponent<Engine::MeshRenderer>()) box.Encapsulate(own->GetBounds());
    AddBelow(object, box);
    return box;
}

Engine::Vec3 BoundCalculator::SetUnitScale(const Engine::SceneObject& object, float x, float y, float z) {
    Engine::Vec3 s = object.LocalScale();
    Engine::Vec3 b = GetBounds(object).Size();
    bool hasX = b.x != 0.0f, hasZ = b.z != 0.0f;
    float fx = hasX ? x / b.x : 1.0f;
    float fz = hasZ ? z / b.z : 1.0f;
    float fy;
    // With y at -1, a box 2 wide and 4 deep asked to be 4 by 4 has factors 2 and 1, so the height
    // takes 1. If only one of the two axes has a size, its factor is used.
    if (y != -1.0f)
        fy = y;
    else if (hasX && hasZ)
        fy = std::min(fx, fz);
    else
        fy = hasX ? fx : hasZ ? fz : 1.0f;
    return Engine::Vec3(s.x * fx, s.y * fy, s.z * fz);
}

} // namespace Game
