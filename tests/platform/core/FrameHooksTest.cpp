// Frame hooks: the scene's frame skips components whose type has no per-frame step, and still
// runs every step that a type, one of its bases, or a private override declares.
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "support/TestScene.h"

using namespace Engine;

namespace {

struct Quiet : Component {};
struct Updates : Component {
    int updates = 0;
    void OnUpdate() override { ++updates; }
};
struct Late : Component {
    int lates = 0;
    void OnLateUpdate() override { ++lates; }
};
struct FromBase : Updates {}; // the step comes from a base below Component
class Hidden : public Component {
public:
    int updates = 0;

private:
    void OnUpdate() override { ++updates; }
};

class FrameHooksTest : public Testing::SceneTest {};

TEST_F(FrameHooksTest, TypesDeclareWhichStepsTheyHave) {
    EXPECT_EQ(Component::FrameHooksOf<Quiet>(), 0);
    EXPECT_EQ(Component::FrameHooksOf<Updates>(), Component::HookUpdate);
    EXPECT_EQ(Component::FrameHooksOf<Late>(), Component::HookLateUpdate);
    EXPECT_EQ(Component::FrameHooksOf<FromBase>(), Component::HookUpdate);
    // A step the type hides is taken as present: skipping it would lose work.
    EXPECT_EQ(Component::FrameHooksOf<Hidden>() & Component::HookUpdate, Component::HookUpdate);
}

TEST_F(FrameHooksTest, EveryDeclaredStepRunsAmongQuietComponents) {
    SceneObject& o = scene->CreateObject("O");
    for (int i = 0; i < 50; ++i)
        o.AddComponent<Quiet>();
    auto& u = o.AddComponent<Updates>();
    auto& l = o.AddComponent<Late>();
    auto& b = o.AddComponent<FromBase>();
    auto& h = o.AddComponent<Hidden>();
    // Made without its type known (as a plugin or a hand-built list would): every step runs.
    auto loose = std::make_unique<Updates>();
    Updates& attached = *loose;
    o.AttachComponent(std::move(loose));
    EXPECT_EQ(attached.FrameHooks(), Component::AllHooks);
    Frames(3);
    EXPECT_EQ(u.updates, 3);
    EXPECT_EQ(l.lates, 3);
    EXPECT_EQ(b.updates, 3);
    EXPECT_EQ(h.updates, 3);
    EXPECT_EQ(attached.updates, 3);
    // Slots freed by destruction and compacted keep each survivor's hooks.
    SceneObject& gone = scene->CreateObject("Gone");
    for (int i = 0; i < 10; ++i)
        gone.AddComponent<Quiet>();
    scene->Destroy(gone);
    Frames(2);
    EXPECT_EQ(u.updates, 5);
    EXPECT_EQ(l.lates, 5);
}

} // namespace
