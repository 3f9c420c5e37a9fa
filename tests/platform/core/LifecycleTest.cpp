/*
 * Checks when a component's created, enabled, start, update, late update, disabled and destroy
 * steps run, and in which order. Probe appends its tag and the step's name to one global log, and
 * the tests compare that log with the expected sequence. Objects enter the scene either directly
 * through CreateObject or from a template built out of free-standing objects. Activation, cloning
 * and destruction requests are then mixed with whole frames, to show which steps run inside the
 * call and which wait for a frame. The log outlives a single test, so the fixture empties it
 * before each one.
 */
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "support/TestScene.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string> g_calls;

// Each entry uses the tag as it stands at the moment of the call, so a tag changed later affects
// only the entries that follow.
class Probe : public Component {
public:
    std::string tag = "p";
    int order = 0;
    bool deactivateOnCreate = false;
    Ref<SceneObject> toDeactivate;
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("tag", &Probe::tag).Field("order", &Probe::order).Field("toDeactivate", &Probe::toDeactivate);
    }
    // Lower values run first: -1000 comes before 0, and 0 before 100.
    int ExecutionOrder() const override { return order; }
    void OnCreate() override {
        g_calls.push_back(tag + ".create");
        // An unset reference tests false, so only a probe given a target switches anything off.
        if (toDeactivate) toDeactivate->SetActive(false);
    }
    void OnEnable() override { g_calls.push_back(tag + ".enable"); }
    void OnStart() override { g_calls.push_back(tag + ".start"); }
    void OnUpdate() override { g_calls.push_back(tag + ".update"); }
    void OnLateUpdate() override { g_calls.push_back(tag + ".late"); }
    void OnDisable() override { g_calls.push_back(tag + ".disable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".destroy"); }
};
TR_COMPONENT(Probe, "LifecycleProbe")

class LifecycleTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_calls.clear();
    }
    // Tag and order are set after AddComponent returns, so the created step sees them only when
    // the holder is not running yet, being inactive or still outside the scene.
    Probe& Add(SceneObject& o, std::string tag, int order = 0) {
        // Added to an inactive holder so nothing runs until the test activates it.
        auto& p = o.AddComponent<Probe>();
        p.tag = std::move(tag);
        p.order = order;
        return p;
    }
    static std::shared_ptr<Template> Build(std::vector<std::unique_ptr<SceneObject>> roots) {
        return Template::FromObjects("test", std::move(roots));
    }
};

// The roots are listed out of order on purpose, so the expected sequence can come only from the
// order values. Each probe's enable follows its own create directly, before the next probe's
// create.
TEST_F(LifecycleTest, CreatedAndStartStepsRunInExecutionOrderAcrossTheScene) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    const std::pair<const char*, int> entries[] = {
        {"music", 100}, {"plain", 0}, {"save", -1000}, {"custom", 50}, {"switch", -500}};
    for (auto [tag, order] : entries) {
        auto o = std::make_unique<SceneObject>(tag);
        Add(*o, tag, order);
        roots.push_back(std::move(o));
    }
    auto tpl = Build(std::move(roots));
    scene->AddTemplateRoots(*tpl);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"save.create", "save.enable", "switch.create", "switch.enable",
                                        "plain.create", "plain.enable", "custom.create", "custom.enable",
                                        "music.create", "music.enable"}));
    g_calls.clear();
    Frames(1);
    // With five probes the starts must fill the first five entries, so an update running before
    // the last start would show here.
    std::vector<std::string> starts(g_calls.begin(), g_calls.begin() + 5);
    EXPECT_EQ(starts, (std::vector<std::string>{"save.start", "switch.start", "plain.start", "custom.start",
                                                "music.start"}));
}

// Feature is the first root, yet the handler's order of -500 puts its created step ahead of
// Feature's 0. Feature is therefore inactive before its own turn and logs neither create nor
// enable.
TEST_F(LifecycleTest, ObjectDeactivatedByAnEarlierCreatedStepNeverStarts) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    auto feature = std::make_unique<SceneObject>("Feature");
    Add(*feature, "feature", 0);
    auto switches = std::make_unique<SceneObject>("Switches");
    Probe& handler = Add(*switches, "handler", -500);
    handler.toDeactivate = Ref<SceneObject>(feature.get());
    roots.push_back(std::move(feature));
    roots.push_back(std::move(switches));
    auto tpl = Build(std::move(roots));
    scene->AddTemplateRoots(*tpl);
    Frames(3);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix and lets the handler's own entries pass.
    for (auto& call : g_calls)
        EXPECT_EQ(call.rfind("feature", 0), std::string::npos) << call;
    // Activating it later runs its created step then.
    g_calls.clear();
    scene->FindRoot("Feature")->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"feature.create", "feature.enable"}));
}

TEST_F(LifecycleTest, FrameOrderIsStartThenUpdateThenLateUpdate) {
    auto& o = scene->CreateObject("A");
    Add(o, "a");
    // The object was already active, so create and enable ran inside Add, before the tag was set,
    // and were logged under the default "p"; clearing drops them.
    g_calls.clear();
    Frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

// The child is active itself, but an inactive parent holds back all its steps, even over two
// frames.
TEST_F(LifecycleTest, InactiveObjectWaitsForCreateAndStart) {
    auto& parent = scene->CreateObject("Parent");
    parent.SetActive(false);
    auto& child = scene->CreateObject("Child", &parent);
    Add(child, "c");
    Frames(2);
    EXPECT_TRUE(g_calls.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable"}));
    Frames(1);
    // The log was not cleared: entries 0 and 1 are create and enable, so the frame's first entry,
    // start, is at index 2.
    EXPECT_EQ(g_calls.back(), "c.late");
    EXPECT_EQ(g_calls[2], "c.start");
}

// The frame run while inactive adds nothing, and neither create nor start appears again after
// reactivation.
TEST_F(LifecycleTest, DeactivationDisablesAndReactivationEnablesWithoutSecondCreate) {
    auto& o = scene->CreateObject("A");
    Add(o, "a");
    Frames(1);
    g_calls.clear();
    o.SetActive(false);
    Frames(1);
    o.SetActive(true);
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.disable", "a.enable", "a.update", "a.late"}));
}

// Activating the object runs create even on a disabled component; enable and start wait until the
// component is enabled too.
TEST_F(LifecycleTest, DisabledComponentDoesNotStartUntilEnabled) {
    auto& o = scene->CreateObject("A");
    o.SetActive(false);
    Probe& p = Add(o, "a");
    p.SetEnabled(false);
    o.SetActive(true);
    Frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create"}));
    p.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, CloneRunsCreatedStepsInsideTheCallAndStartNextFrame) {
    auto source = std::make_unique<SceneObject>("Cup");
    Add(*source, "cup");
    auto inactive = std::make_unique<SceneObject>("Hidden");
    inactive->SetActive(false);
    Add(*inactive, "hidden");
    source->AdoptChild(std::move(inactive));
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(source));
    auto tpl = Build(std::move(roots));

    // The clone logs "cup.create", so the tag has reached the copy before its created step runs.
    // The inactive child logs nothing.
    Ref<SceneObject> clone = scene->Instantiate(*tpl);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cup.create", "cup.enable"}));
    // The caller can hand fields to the clone before its first frame.
    clone->GetComponent<Probe>()->tag = "given";
    Frames(1);
    EXPECT_EQ(g_calls[2], "given.start");
    // The template itself never runs.
    EXPECT_FALSE(tpl->Root()->GetComponent<Probe>()->IsCreated());
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesReadEmpty) {
    auto& parent = scene->CreateObject("Parent");
    auto& child = scene->CreateObject("Child", &parent);
    Probe& p = Add(child, "child");
    Add(parent, "parent");
    Frames(1);
    Ref<SceneObject> parentRef(parent), childRef(child);
    Ref<Probe> probeRef(p);
    g_calls.clear();
    // Destroy only records the request: references still read as set and no step runs until the
    // next frame. In that frame both disables come before the first destroy, parent ahead of child
    // each time.
    scene->Destroy(parent);
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(probeRef);
    EXPECT_TRUE(g_calls.empty());
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    // Destroy-requested objects do not update; both get disable then destroy.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"parent.disable", "child.disable", "parent.destroy",
                                                 "child.destroy"}));
    EXPECT_EQ(scene->Roots().size(), 0u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    auto& o = scene->CreateObject("A");
    Probe& p = Add(o, "a");
    Frames(1);
    Ref<Probe> ref(p);
    // Only the component goes: its reference turns empty after the frame, while the object stays
    // valid and has no components left.
    scene->Destroy(p);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.Components().size(), 0u);
}

TEST_F(LifecycleTest, ComponentsCreatedDuringStartStartInTheSameFrame) {
    struct Spawner : Component {
        void OnStart() override {
            auto& o = GetScene().CreateObject("Spawned");
            // Inactive while the tag is set, so that create is logged as "spawned" and not as "p".
            // Activation then runs create and enable inside the spawner's start, and the new probe
            // still gets start, update and late update in that single frame.
            o.SetActive(false);
            o.AddComponent<Probe>().tag = "spawned";
            o.SetActive(true);
        }
    };
    scene->CreateObject("S").AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawned.create", "spawned.enable", "spawned.start",
                                                 "spawned.update", "spawned.late"}));
}

} // namespace
