// Board builder: a column of labelled steps, 0, 5, 10, ... from the bottom, spaced evenly in the
// builder's own frame.
#include "game/runner/CreateCubes.h"
#include "game/runner/BoardSpec.h"
#include "game/runner/Finish.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameTest.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

// Has CreateCubes clone a step template into a column and checks the clones' places, labels,
// materials and count. The template is built in memory by StepTemplate, so most tests need no
// content files; one test names a path without an asset to get the error. SpawnObjects builds the
// column directly, spawnOnCreate does so on activation, and SetStepCount replaces an existing
// column and refills the linked Finish's list of boards. Replaced steps leave only at the end of a
// frame, so a frame must run before children are counted.
class CreateCubesTest : public Testing::GameTest {
protected:
    // A step template: a BoardSpec whose label is a TextMesh on a child.
    Engine::AssetRef<Engine::Template> StepTemplate() {
        auto step = std::make_unique<SceneObject>("Step");
        step->SetLocalEulerAngles(Vec3(0, 45, 0)); // the template's own turn is not kept
        auto label = std::make_unique<SceneObject>("Label");
        auto& text = label->AddComponent<Engine::TextMesh>();
        // The label reference points at a child within the template, so cloning has to redirect it
        // to the clone's own child.
        step->AddComponent<BoardSpec>().number = &text;
        step->AdoptChild(std::move(label));
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(std::move(step));
        Engine::AssetRef<Engine::Template> ref;
        ref.path = "Finish/BoardStep";
        // The template takes over the objects, and the asset is set along with the path, so there
        // is nothing to look up.
        ref.asset = Engine::Template::FromObjects(ref.path, std::move(roots));
        return ref;
    }
};

TEST_F(CreateCubesTest, BuildsTheColumnLabelledFiveMoneyPerStep) {
    SceneObject& board = scene->CreateObject("Board");
    // Neither the position nor the turn of the board is neutral, so a column built in world space
    // would miss the expected places.
    board.SetPosition(Vec3(3, 1, 50));
    board.SetEulerAngles(Vec3(0, 90, 0)); // a turned finish
    auto& tool = board.AddComponent<CreateCubes>();
    tool.boardTemplate = StepTemplate();
    tool.numberOfObjects = 12;
    tool.spacing = 0.5f;
    tool.SpawnObjects();

    ASSERT_EQ(board.ChildCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SceneObject& step = board.Child(i);
        SCOPED_TRACE(i);
        EXPECT_NEAR(step.LocalPosition().x, 0.0f, 1e-5f);
        // Step i sits at 0.5 * i in the board's frame: step 0 at the board's origin, step 11 at
        // 5.5.
        EXPECT_NEAR(step.LocalPosition().y, 0.5f * i, 1e-5f);
        EXPECT_NEAR(step.LocalPosition().z, 0.0f, 1e-5f);
        // The absolute value is taken because q and -q are the same rotation. The template's 45
        // degree turn, had it been kept, would give cos(22.5) = 0.92 and fail.
        EXPECT_NEAR(glm::abs(glm::dot(step.LocalRotation(), Engine::IdentityQuat())), 1.0f, 1e-5f);
        auto* label = step.GetComponent<BoardSpec>();
        ASSERT_NE(label, nullptr);
        // The label reference points into the clone, not at the template.
        ASSERT_TRUE(label->number);
        EXPECT_TRUE(label->number->GetObject().IsChildOf(step));
        EXPECT_EQ(label->Text(), std::to_string(i * 5));
    }
    // Straight up in the board's frame, whichever way the board faces.
    EXPECT_NEAR(board.Child(11).Position().y, 1.0f + 5.5f, 1e-4f);
    // x stays at the board's own 3, so the column does not lean to the side.
    EXPECT_NEAR(board.Child(11).Position().x, 3.0f, 1e-4f);
}

TEST_F(CreateCubesTest, BuildsOnCreateWhenAskedAndReportsAMissingTemplate) {
    SceneObject& board = scene->CreateObject("Board");
    // Inactive until the template and the flag are set, because the column is built when the
    // object becomes active.
    board.SetActive(false);
    auto& tool = board.AddComponent<CreateCubes>();
    tool.boardTemplate = StepTemplate();
    tool.spawnOnCreate = true;
    board.SetActive(true);
    EXPECT_EQ(board.ChildCount(), 10); // the default count

    Engine::LogCapture log;
    SceneObject& empty = scene->CreateObject("Empty");
    auto& broken = empty.AddComponent<CreateCubes>();
    // A path without an asset: the spawn must leave the object without children and log one error
    // that names the path.
    broken.boardTemplate.path = "Finish/Missing";
    broken.SpawnObjects();
    EXPECT_EQ(empty.ChildCount(), 0);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "Finish/Missing"), 1);
}

TEST_F(CreateCubesTest, ALevelsHeightRebuildsTheColumnAsTheBoardsSteps) {
    SceneObject& column = scene->CreateObject("Steps");
    SceneObject& boardObject = scene->CreateObject("Board");
    // The board sits on another object than the column, so the steps reach it only through the
    // tool's board pointer.
    auto& board = boardObject.AddComponent<Finish>();
    board.finishObjectType = Finish::FinishObjectType::VerticalBoard;
    auto& tool = column.AddComponent<CreateCubes>();
    tool.boardTemplate = StepTemplate();
    tool.board = &board;
    auto a = std::make_shared<Engine::Material>(), b = std::make_shared<Engine::Material>();
    tool.stepMaterials = {{"A", a}, {"B", b}};
    tool.numberOfObjects = 4;
    tool.SpawnObjects();
    // The first build already fills the board's list, which had been empty.
    ASSERT_EQ(board.boards.size(), 4u);

    tool.SetStepCount(7);
    Frames(1); // the old column goes at the end of the frame
    ASSERT_EQ(column.ChildCount(), 7);
    ASSERT_EQ(board.boards.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // The entries must be the new children in order, from the bottom up; entries left over
        // from the four old steps would fail here or in the size check.
        EXPECT_EQ(board.boards[static_cast<size_t>(i)].Get(), &column.Child(i));
        EXPECT_EQ(column.Child(i).GetComponent<BoardSpec>()->Text(), std::to_string(i * 5));
    }
    tool.SetStepCount(7); // the same height builds nothing new
    Frames(1);
    EXPECT_EQ(column.ChildCount(), 7);
    EXPECT_EQ(board.boards[0].Get(), &column.Child(0));
    tool.SetStepCount(0); // never below one step
    Frames(1);
    // A count of 0 is raised to 1, so the board keeps a step to stop at.
    EXPECT_EQ(column.ChildCount(), 1);
}

TEST_F(CreateCubesTest, StepsTakeTheAlternatingColours) {
    auto step = std::make_unique<SceneObject>("Step");
    // This template has a renderer but no BoardSpec, so the step is coloured though it cannot be
    // labelled.
    step->AddComponent<Engine::MeshRenderer>();
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(step));
    SceneObject& column = scene->CreateObject("Steps");
    auto& tool = column.AddComponent<CreateCubes>();
    tool.boardTemplate = {"Finish/PlainStep",
                          Engine::Template::FromObjects("Finish/PlainStep", std::move(roots))};
    auto a = std::make_shared<Engine::Material>(), b = std::make_shared<Engine::Material>();
    // Two materials alternate by step index: steps 0, 2 and 4 take A, steps 1 and 3 take B.
    tool.stepMaterials = {{"A", a}, {"B", b}};
    tool.numberOfObjects = 5;
    Engine::LogCapture log; // the plain step has no label
    tool.SpawnObjects();
    ASSERT_EQ(column.ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        auto* renderer = column.Child(i).GetComponent<Engine::MeshRenderer>();
        ASSERT_EQ(renderer->materials.size(), 1u);
        EXPECT_EQ(renderer->materials[0].Get(), i % 2 ? b.get() : a.get()) << i;
    }
}

} // namespace
