// Colliders and bodies authored in content files: fields load, clones meet like the originals.
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/TestScene.h"

using namespace Engine;

namespace {

// A template written as JSON becomes scene objects, one frame runs, and this component's counter
// shows whether the trigger contact reached it. Both runners carry a counter of their own, so a
// contact delivered to the wrong object changes a number the test reads. The registered name
// "TestHeard" is what the JSON uses as the component's type.
class Heard : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    static void Reflect(TypeBuilder<Heard>&) {}
};
TR_COMPONENT(Heard, "TestHeard")

class PhysicsContentTest : public Testing::SceneTest {};

TEST_F(PhysicsContentTest, CollidersLoadFromTemplatesAndClonesMeet) {
    Layers::Set({"Default", "CollectableItem", "Player"});
    LogCapture log;
    LoadContext ctx("Stages/Test");
    // The capsule sits on the child while the body and the counter sit on its parent, so the enter
    // must travel up from the collider's object.
    auto tpl = Template::FromJson(Json::parse(R"({"objects": [
        {"name": "Runner", "layer": "Player", "components": [{"type": "PhysicsBody"}, {"type": "TestHeard"}],
         "children": [{"name": "Collector", "layer": "Player", "position": [0, 0, 0],
                       "components": [{"type": "CapsuleCollider",
                                       "fields": {"radius": 0.5, "height": 3, "direction": "Z", "center": [0, 1, 0]}}]}]},
        {"name": "Cup", "layer": "CollectableItem", "position": [0, 1, 1.7],
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.25}}]},
        {"name": "Gate", "position": [0, 0, 20],
         "components": [{"type": "BoxCollider", "enabled": false, "fields": {"size": [6, 3, 0.5]}}]}]})"),
                                  "Stages/Test", ctx);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(ctx.errors, 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    auto roots = scene->AddTemplateRoots(*tpl);
    // Roots come in the order of the JSON and are indexed 0 to 2 below, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(roots.size(), 3u);
    auto* capsule = roots[0]->Find("Collector")->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->direction, CapsuleCollider::Direction::Z);
    EXPECT_EQ(capsule->center, Vec3(0, 1, 0));
    EXPECT_FALSE(roots[2]->GetComponent<BoxCollider>()->IsEnabled());
    Frames(1);
    // The cup touches the capsule's far cap (core ends at z 1, radii 0.5 + 0.25); the body hears it.
    EXPECT_EQ(roots[0]->GetComponent<Heard>()->enters, 1);
    // A clone of the runner elsewhere carries its own body and collider.
    Ref<SceneObject> clone = scene->Instantiate(*roots[0].Get(), nullptr);
    clone->SetPosition({0, 0, 100});
    SceneObject& cup2 = *scene->Instantiate(*roots[1].Get(), nullptr);
    // The same gap as the first pair: the clone's core starts at z 99, the cup is 0.7 away, and
    // the radii sum to 0.75.
    cup2.SetPosition({0, 1, 98.3f});
    Frames(1);
    EXPECT_EQ(clone->GetComponent<Heard>()->enters, 1);
    // Still 1: the first cup's lasting contact is not entered again, and the clone's contact is
    // not counted here.
    EXPECT_EQ(roots[0]->GetComponent<Heard>()->enters, 1);
}

} // namespace
