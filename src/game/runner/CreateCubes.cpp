/*
 * Clones a template into a vertical column of numbered steps and can hand that column to a Finish
 * as its climbing board. A build starts on creation, from the reflected action, or through
 * SetStepCount, and each route ends in SpawnObjects, which takes the previous column down first.
 * The clones are remembered for the next teardown, and the linked board's step list is refilled in
 * the same bottom-to-top order.
 */
#include "game/runner/CreateCubes.h"

#include "game/runner/BoardSpec.h"
#include "game/runner/Finish.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <string>

namespace Game {

void CreateCubes::Reflect(Engine::TypeBuilder<CreateCubes>& t) {
    t.Field("boardTemplate", &CreateCubes::boardTemplate)
        .Field("numberOfObjects", &CreateCubes::numberOfObjects)
        .Field("spacing", &CreateCubes::spacing)
        .Field("spawnOnCreate", &CreateCubes::spawnOnCreate)
        .Field("board", &CreateCubes::board)
        .Field("stepMaterials", &CreateCubes::stepMaterials)
        .Action("SpawnObjects", &CreateCubes::SpawnObjects);
}

void CreateCubes::OnCreate() {
    if (spawnOnCreate) SpawnObjects();
}

void CreateCubes::SetStepCount(int steps) {
    steps = std::clamp(steps, 1, MaxSteps);
    // An unchanged height is skipped once a column exists; with nothing built yet, asking for the
    // default 10 still builds.
    if (steps == numberOfObjects && !_built.empty()) return;
    numberOfObjects = steps;
    SpawnObjects();
}

void CreateCubes::SpawnObjects() {
    Engine::SceneObject& self = GetObject();
    for (auto& old : _built)
        if (old) {
            old->SetActive(false);
            GetScene().Destroy(*old);
        }
    _built.clear();
    // Emptied before the template check, so a failed build leaves the board with no steps instead
    // of references to the destroyed ones.
    if (board) board->boards.clear();
    if (!boardTemplate) {
        Engine::Log::Error("CreateCubes: " + self.Path() + ": boardTemplate \"" + boardTemplate.path +
                           "\" is not loaded; no steps built");
        return;
    }
    if (numberOfObjects > MaxSteps) {
        Engine::Log::Error("CreateCubes: " + self.Path() + ": numberOfObjects " +
                           std::to_string(numberOfObjects) + " is more than a board holds; " +
                           std::to_string(MaxSteps) + " steps are built");
        numberOfObjects = MaxSteps;
    }
    for (int i = 0; i < numberOfObjects; ++i) {
        // Unturned in the column's own frame, so a column on a turned finish turns with it.
        Engine::Ref<Engine::SceneObject> step = GetScene().Instantiate(*boardTemplate, &self);
        if (!step) continue;
        step->SetParent(&self, false);
        // Heights are local to the column: with spacing 1, step 3 sits at y = 3 and is labelled
        // 15.
        step->SetLocalPose(Engine::Vec3(0.0f, spacing * static_cast<float>(i), 0.0f), Engine::IdentityQuat());
        step->SetName("Step " + std::to_string(i));
        BoardSpec* label = step->GetComponent<BoardSpec>();
        if (!label) label = step->GetComponentInChildren<BoardSpec>(true);
        // A missing label is reported for step 0 alone, so a tall column does not repeat the same
        // error for each clone.
        if (label)
            label->SetText(std::to_string(i * MoneyPerStep));
        else if (i == 0)
            Engine::Log::Error("CreateCubes: " + self.Path() + ": boardTemplate \"" + boardTemplate.path +
                               "\" has no BoardSpec; the steps are not labelled");
        if (!stepMaterials.empty())
            if (auto* renderer = step->GetComponent<Engine::MeshRenderer>()) {
                // With two materials, steps 0, 2, 4 take the first and 1, 3, 5 the second; the
                // empty check above keeps the modulo from dividing by zero.
                const auto& material = stepMaterials[static_cast<size_t>(i) % stepMaterials.size()];
                if (material) renderer->SetSharedMaterials({material});
            }
        _built.push_back(step);
        if (board) board->boards.push_back(step);
    }
}

} // namespace Game

TR_COMPONENT(Game::CreateCubes, "CreateCubes")
