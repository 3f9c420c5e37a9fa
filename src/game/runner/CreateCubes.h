// CreateCubes: builds the numbered step column of the finish's vertical board. Each step is a
// clone of the step template stacked `spacing` above the one before, labelled 0, 5, 10, ... from
// the bottom: the finish climbs one step per 5 money.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"

namespace Game {

class CreateCubes : public Engine::Component {
public:
    // One board step; it carries a BoardSpec.
    Engine::AssetRef<Engine::Template> boardTemplate;
    int numberOfObjects = 10;
    float spacing = 1;
    // Build the column when the object is created (a finish whose steps are not authored one
    // by one); otherwise it is an authoring action.
    bool spawnOnCreate = false;

    // Money per step of the column.
    static constexpr int MoneyPerStep = 5;

    void SpawnObjects();

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<CreateCubes>& t);
};

} // namespace Game
