// Frame hooks: the scene's frame skips components whose type has no per-frame step, and still
// runs every step that a type, one of its bases, or a private override declares.
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "support/TestScene.h"

#include <functional>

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

// Runs its action on the target during its own update, before the target's turn in the frame.
struct Driver : Component {
    std::function<void()> action;
    void OnUpdate() override {
        if (action) action();
    }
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

// Whether a component runs is kept beside its hooks; a change made by an earlier step of the same
// frame shows in that frame.
TEST_F(FrameHooksTest, AChangeDuringTheFrameDecidesWhetherALaterComponentRunsInIt) {
    struct Counted : Component {
        int* updates = nullptr;
        void OnUpdate() override { ++*updates; }
    };
    struct Case {
        const char* name;
        std::function<void(Scene&, Counted&)> act;
        int updates; // the target's, after the frame of the change
    };
    const Case cases[] = {
        {"left alone", [](Scene&, Counted&) {}, 2},
        {"disabled", [](Scene&, Counted& t) { t.SetEnabled(false); }, 1},
        {"disabled and enabled again", [](Scene&, Counted& t) { t.SetEnabled(false), t.SetEnabled(true); },
         2},
        {"its object deactivated", [](Scene&, Counted& t) { t.GetObject().SetActive(false); }, 1},
        {"destroyed", [](Scene& s, Counted& t) { s.Destroy(t); }, 1},
        {"its object destroyed", [](Scene& s, Counted& t) { s.Destroy(t.GetObject()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        int updates = 0;
        auto& driver = s.CreateObject("Driver").AddComponent<Driver>();
        auto& target = s.CreateObject("Target").AddComponent<Counted>();
        target.updates = &updates;
        s.RunFrame(1.0f / 60.0f);
        ASSERT_EQ(updates, 1);
        driver.action = [&] { c.act(s, target); };
        s.RunFrame(1.0f / 60.0f);
        EXPECT_EQ(updates, c.updates);
    }
}

} // namespace
