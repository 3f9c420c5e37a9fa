// UpgradeComponent: one dressing of a cup's look (lemon, straw, umbrella, ice). Hidden until a
// gate shows it; showing it adds its price to the look's value when it was not visible, so a
// dressing on a hidden look pays on every gate of its kind.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <cstdint>

namespace Game {

class Preview;

class UpgradeComponent : public Engine::Component {
public:
    int32_t price = 0; // what the dressing adds to its look's value

    // Shows the dressing, adding its price when it was not visible in the scene.
    void Activate();

    Preview* GetPreview() const { return _preview.Get(); }
    void SetPreview(Preview* preview) { _preview = preview; }

    static void Reflect(Engine::TypeBuilder<UpgradeComponent>& t);

private:
    Engine::Ref<Preview> _preview; // the look whose value it raises (set in the template)
};

} // namespace Game
