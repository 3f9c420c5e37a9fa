// CreateCubes: builds the numbered step column of the finish's vertical board. Each step is a
// clone of the step template stacked `spacing` above the one before, labelled 0, 5, 10, ... from
// the bottom: the finish climbs one step per 5 money. With `board` set, the column becomes that
// board's steps, so a level can give its finish a column of its own height.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"

#include <vector>

namespace Game {

class Finish;

class CreateCubes : public Engine::Component {
public:
    // One board step; it carries a BoardSpec.
    Engine::AssetRef<Engine::Template> boardTemplate;
    int numberOfObjects = 10;
    // Each step is a clone: no board is built taller than this.
    static constexpr int MaxSteps = 1000;
    float spacing = 1;
    // Build the column when the object is created (a finish whose steps are not authored one
    // by one); otherwise it is an authoring action.
    bool spawnOnCreate = false;
    // The board whose steps the column is (its `boards` list is replaced on every build).
    Engine::Ref<Finish> board;
    // Step i is drawn with stepMaterials[i mod count] (alternating colours); empty keeps the
    // template's.
    std::vector<Engine::AssetRef<Engine::Material>> stepMaterials;

    // Money per step of the column.
    static constexpr int MoneyPerStep = 5;

    // Builds the column; a column built before by this component is taken down first.
    void SpawnObjects();
    // A column of `steps` steps (at least 1), rebuilt only when the height changes.
    void SetStepCount(int steps);

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<CreateCubes>& t);

private:
    std::vector<Engine::Ref<Engine::SceneObject>> _built;
};

} // namespace Game
