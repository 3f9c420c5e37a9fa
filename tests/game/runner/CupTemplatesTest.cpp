// The shipped cup, gate and obstacle templates: they load and clone without a problem line, are
// wired as the components expect, and a shipped cup is dressed by every shipped gate.
#include "game/runner/AutoAnimation.h"
#include "game/runner/Gate.h"
#include "game/runner/Obstacle.h"
#include "game/runner/StackerFixture.h"

using namespace Game;

namespace {

// Loads the cup, gate and obstacle templates from the content folder, clones them into the stacker
// scene and checks both their wiring and how they behave together. Clone does the loading and
// keeps the clones apart, and Problems gathers warnings and errors from the fixture's log, so a
// test can ask for an empty result at the end. Gates are applied by calling HandleGate directly,
// without physical contact, and frames are run where start-up code or a pour needs time.
class CupTemplatesTest : public Testing::StackerTest {
protected:
    void SetUp() override {
        StackerTest::SetUp();
        // Comes before the layers and templates are loaded, and points both at the shipped
        // content.
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    void TearDown() override {
        // Drops the templates cached from this content root, so the next test does not start with
        // them.
        Engine::Resources::ClearCache();
        StackerTest::TearDown();
    }
    // Each clone stands apart from the others, so no two of them touch.
    Engine::SceneObject& Clone(const std::string& path) {
        auto tmpl = Engine::Resources::LoadTemplate(path);
        EXPECT_TRUE(tmpl && tmpl->Root()) << path;
        // The kept list also spaces the clones: its size is read after this push, so the first
        // clone stands at x 20 and the second at x 40.
        templates.push_back(tmpl);
        Engine::Vec3 at(20.0f * static_cast<float>(templates.size()), 0, 0);
        return *scene->Instantiate(*tmpl, at, Engine::IdentityQuat(), levelRoot);
    }
    // Joins the texts instead of counting them, so a failed comparison with the empty string
    // prints the problem lines themselves.
    std::string Problems() const {
        std::string all;
        for (auto& line : logs.Lines())
            if (line.level >= Engine::Log::Level::Warning) all += line.text + "\n";
        return all;
    }
};

TEST_F(CupTemplatesTest, EveryTemplateLoadsAndClonesWithoutAProblem) {
    for (const char* folder : {"Cups", "Gates", "Obstacles"}) {
        auto paths = Engine::Resources::List(folder);
        // An empty folder would let the loop below pass without having checked anything.
        EXPECT_FALSE(paths.empty()) << folder;
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            Engine::SceneObject& o = Clone(path);
            if (std::string(folder) == "Cups") {
                EXPECT_EQ(o.Layer(), Engine::Layers::NameToLayer("CollectableItem"));
                auto* cup = o.GetComponent<StackableItem>();
                ASSERT_TRUE(cup);
                EXPECT_TRUE(cup->GetCollider());
                ASSERT_EQ(cup->cupPreviews.size(), 3u);
                for (int k = 0; k < 3; ++k) {
                    Preview& look = *cup->cupPreviews[k];
                    EXPECT_EQ(look.GetObject().ActiveSelf(), k == cup->previewIndex);
                    // Only the shown look is built; another is built, wired alike, when shown.
                    EXPECT_EQ(look.IsBuilt(), k == cup->previewIndex);
                    EXPECT_EQ(look.GetObject().ChildCount() > 0, k == cup->previewIndex);
                    // Showing a look builds it, so the parts of the two hidden looks can be
                    // checked as well.
                    look.GetObject().SetActive(true);
                    // Each decoration must start hidden, belong to this look and not to a sibling,
                    // and have a price, since it is worth something once a gate shows it.
                    for (auto* d : {&look.lemon, &look.straw, &look.umbrella, &look.ice}) {
                        ASSERT_TRUE(*d);
                        EXPECT_FALSE((*d)->GetObject().ActiveSelf());
                        EXPECT_EQ((*d)->GetPreview(), &look);
                        EXPECT_GT((*d)->price, 0);
                    }
                    ASSERT_TRUE(look.glass && look.liquidRenderer);
                    EXPECT_EQ(look.glass->materialIndexes, (std::vector<int32_t>{0, 1, 2}));
                    ASSERT_TRUE(look.liquidRenderer->GetMesh());
                    EXPECT_EQ(look.liquidRenderer->GetMesh()->BlendShapeCount(), 3);
                    EXPECT_EQ(look.liquidRenderer->GetMesh()->SubMeshCount(), 3);
                    // One weight per liquid layer. 100 is the empty state: in the pouring test the
                    // filled layer goes to 0 while the next one stays at 100.
                    EXPECT_EQ(look.liquidRenderer->blendShapeWeights, (std::vector<float>{100, 100, 100}));
                    // Looks must rise in value with their index, so moving to the next one is a
                    // gain; look 0 has none before it to compare with.
                    if (k > 0) {
                        EXPECT_GT(look.currentMoney, cup->cupPreviews[k - 1]->currentMoney);
                    }
                }
            } else if (std::string(folder) == "Gates") {
                auto* gate = o.GetComponent<Gate>();
                ASSERT_TRUE(gate);
                EXPECT_TRUE(o.GetComponent<Engine::Collider>());
                // Checks both directions: a liquid gate must have a material, and a gate of
                // another type must not.
                EXPECT_EQ(gate->gateType == Gate::GateType::Liquid, static_cast<bool>(gate->liquidMaterial));
            } else {
                auto* obstacle = o.GetComponent<Obstacle>();
                ASSERT_TRUE(obstacle);
                EXPECT_TRUE(o.GetComponent<Engine::Collider>());
                if (obstacle->obstacleType == Obstacle::ObstacleType::Hand) {
                    // A hand needs a point to hold the cup it takes.
                    EXPECT_TRUE(obstacle->parentPoint);
                    EXPECT_TRUE(o.GetComponent<AutoAnimation>());
                }
            }
        }
    }
    // Gives the clones' first frames a chance to run, so what they log there is counted too.
    Frames(2);
    EXPECT_EQ(Problems(), "");
}

TEST_F(CupTemplatesTest, EveryShippedGateRaisesTheShippedCupsValue) {
    for (const std::string& path : Engine::Resources::List("Gates")) {
        SCOPED_TRACE(path);
        // A new cup for each gate, so that no gate is measured on a cup another gate has already
        // changed.
        auto* cup = Clone("Cups/Cup").GetComponent<StackableItem>();
        Frames(1);
        int before = cup->OnGetMoney();
        Clone(path).GetComponent<Gate>()->HandleGate(*cup);
        EXPECT_GT(cup->OnGetMoney(), before);
    }
}

TEST_F(CupTemplatesTest, AShippedLiquidGatePoursItsColourIntoTheBottomLayer) {
    auto* cup = Clone("Cups/Cup").GetComponent<StackableItem>();
    Gate& gate = *Clone("Gates/LiquidBlue").GetComponent<Gate>();
    Frames(1);
    gate.HandleGate(*cup);
    // Just over half a second, by which time the pour must be complete.
    Frames(31);
    Preview& look = *cup->cupPreviews[0];
    // The bottom layer is blend shape 2 but material slot 0, so one index cannot serve for both
    // lists.
    EXPECT_FLOAT_EQ(look.liquidRenderer->GetBlendShapeWeight(2), 0.0f);
    EXPECT_FLOAT_EQ(look.liquidRenderer->GetBlendShapeWeight(1), 100.0f);
    EXPECT_EQ(look.liquidRenderer->materials[0].path, "Materials/Liquid/Blue");
    EXPECT_EQ(Problems(), "");
}

} // namespace
