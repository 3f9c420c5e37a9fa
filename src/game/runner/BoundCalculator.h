// BoundCalculator: world bounding boxes of objects from their mesh renderers, and the scale that
// gives an object a wanted size. Available to other code; the present game does not call it.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Bounds.h"

#include <vector>

namespace Game {

class BoundCalculator {
public:
    // The box around the renderers of every active object below each child of each given object
    // (the given objects' own renderers are left out); an empty box at the origin without any.
    static Engine::Bounds GetBounds(const std::vector<const Engine::SceneObject*>& objects);
    // The same over the object's own renderer and those below each of its children.
    static Engine::Bounds GetBounds(const Engine::SceneObject& object);
    // The local scale (not applied) that makes the object x by y by z units; a y of -1 keeps the
    // proportions (the smaller of the x and z factors). An axis whose box has no size keeps its
    // scale: there is no factor that could stretch nothing to a size.
    static Engine::Vec3 SetUnitScale(const Engine::SceneObject& object, float x, float y, float z);
};

} // namespace Game
