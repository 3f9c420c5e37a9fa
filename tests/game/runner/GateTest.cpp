// Gates and cup looks: the four dressings, the hidden-look payments, the change of look, the
// liquid layers in their order and colours, and exact counts for one pass through a gate.
#include "game/runner/Gate.h"
#include "game/runner/StackerFixture.h"
#include "game/services/AudioRequest.h"
#include "platform/render/TextMesh.h"

using namespace Game;
using Engine::Vec3;
using Testing::LookSpec;

namespace {

// Checks what a gate does to a cup: which dressing or liquid layer it adds, what each look is
// worth afterwards, and when the stack's total, sound, panel and label react. Most tests build a
// cup with three looks, hand it straight to HandleGate and read the shown and the hidden looks
// separately, because a repeated dressing pays them differently. One test calls OnTriggerEnter
// itself to check the layer filter, and another lets a moving runner carry a stack through the
// gate's collider. Cups get one frame to start before a gate handles them.
class GateTest : public Testing::StackerTest {
protected:
    // The default position is 20 units ahead of cups at the origin, so tests that call HandleGate
    // by hand get no extra contact from the collider.
    Gate& MakeGate(Gate::GateType type, Vec3 position = Vec3(0, 0, 20), const char* color = "#ff8800") {
        Engine::SceneObject& o = scene->CreateObject("Gate", levelRoot);
        o.SetLayer(Engine::Layers::NameToLayer("Gate"));
        o.SetPosition(position);
        o.AddComponent<Engine::BoxCollider>().size = Vec3(6, 3, 0.2f);
        Gate& gate = o.AddComponent<Gate>();
        gate.gateType = type;
        // Only liquid gates carry a material. Its name is the colour string, which lets a test
        // tell later which gate filled a given slot of the glass.
        if (type == Gate::GateType::Liquid) {
            auto material = std::make_shared<Engine::Material>();
            material->name = color;
            gate.liquidMaterial.path = std::string("Materials/Test/") + color;
            gate.liquidMaterial.asset = material;
        }
        return gate;
    }
    // A started cup with three looks worth 10, 20 and 40 (dressings 5 each, liquid 3 a layer).
    StackableItem& ThreeLookCup(const std::string& name = "Cup", Vec3 position = Vec3(0.0f)) {
        StackableItem& cup =
            LooseCup(position, {LookSpec{10, 5, 3}, LookSpec{20, 5, 3}, LookSpec{40, 5, 3}}, name);
        // One frame lets the new cup start, so tests can hand it to a gate at once.
        Frames(1);
        return cup;
    }
    // Reads the money of each look, hidden ones included, whereas OnGetMoney gives only the shown
    // look's value.
    static std::vector<int> LookMoney(const StackableItem& cup) {
        std::vector<int> out;
        for (auto& look : cup.cupPreviews)
            out.push_back(look->currentMoney);
        return out;
    }
    static Engine::SkinnedMeshRenderer& Liquid(const StackableItem& cup, int look) {
        return *cup.cupPreviews[look]->liquidRenderer;
    }
};

TEST_F(GateTest, EachDressingGateDressesEveryLookAndTheShownOnePaysOnce) {
    struct Case {
        Gate::GateType type;
        // A pointer to member, so the same loop body can check whichever of the four dressings the
        // gate type should switch on.
        Engine::Ref<UpgradeComponent> Preview::*dressing;
    };
    const std::vector<Case> cases = {{Gate::GateType::Lemon, &Preview::lemon},
                                     {Gate::GateType::Straw, &Preview::straw},
                                     {Gate::GateType::Umbrella, &Preview::umbrella},
                                     {Gate::GateType::Ice, &Preview::ice}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::EnumToString(c.type));
        StackableItem& cup = ThreeLookCup();
        Gate& gate = MakeGate(c.type);
        gate.HandleGate(cup);
        EXPECT_EQ(cup.OnGetMoney(), 15);
        // Each look pays its own dressing price on top of its base: 10 + 5, 20 + 5 and 40 + 5.
        EXPECT_EQ(LookMoney(cup), (std::vector<int>{15, 25, 45}));
        for (auto& look : cup.cupPreviews) {
            // ActiveSelf is the right question here: the hidden looks are inactive themselves, so
            // a dressing under them is never active in the hierarchy even when it is switched on.
            EXPECT_TRUE(((*look).*c.dressing)->GetObject().ActiveSelf());
            int others = 0;
            for (auto d : {&Preview::lemon, &Preview::straw, &Preview::umbrella, &Preview::ice})
                if (d != c.dressing && ((*look).*d)->GetObject().ActiveSelf()) ++others;
            EXPECT_EQ(others, 0);
        }
        // The shown look already wears it; the hidden looks pay again.
        gate.HandleGate(cup);
        EXPECT_EQ(cup.OnGetMoney(), 15);
        // The second pass adds nothing to the shown look, while the hidden ones go from 25 to 30
        // and from 45 to 50.
        EXPECT_EQ(LookMoney(cup), (std::vector<int>{15, 30, 50}));
    }
}

TEST_F(GateTest, AChangedLookBringsTheHiddenPaymentsAndTheThirdLookIsTheLast) {
    StackableItem& cup = ThreeLookCup();
    Gate& lemon = MakeGate(Gate::GateType::Lemon);
    Gate& change = MakeGate(Gate::GateType::ChangeCup);
    lemon.HandleGate(cup);
    // The repeated pass leaves the looks at 15, 30 and 50, so the values read after each change
    // show that the hidden payments were kept.
    lemon.HandleGate(cup);
    change.HandleGate(cup);
    EXPECT_EQ(cup.previewIndex, 1);
    EXPECT_FALSE(cup.cupPreviews[0]->GetObject().ActiveSelf());
    EXPECT_TRUE(cup.cupPreviews[1]->GetObject().ActiveSelf());
    // Now that the second look is shown, its lemon must be visible in the hierarchy and not merely
    // switched on.
    EXPECT_TRUE(cup.cupPreviews[1]->lemon->GetObject().ActiveInHierarchy());
    EXPECT_EQ(cup.OnGetMoney(), 30);
    change.HandleGate(cup);
    EXPECT_EQ(cup.previewIndex, 2);
    EXPECT_EQ(cup.OnGetMoney(), 50);
    // Index 2 is the last of three looks, so another change gate neither wraps to the first look
    // nor runs past the end.
    change.HandleGate(cup);
    EXPECT_EQ(cup.previewIndex, 2);
    EXPECT_TRUE(cup.cupPreviews[2]->GetObject().ActiveSelf());
    EXPECT_EQ(cup.OnGetMoney(), 50);
}

TEST_F(GateTest, ACupWithOneLookStaysOnItThroughAChangeGate) {
    StackableItem& cup = LooseCup({0, 0, 0}, {LookSpec{10, 5, 3}});
    Frames(1);
    // With a single look, index 0 is already the last, so the gate must not hide the only look the
    // cup has.
    MakeGate(Gate::GateType::ChangeCup).HandleGate(cup);
    EXPECT_EQ(cup.previewIndex, 0);
    EXPECT_TRUE(cup.cupPreviews[0]->GetObject().ActiveSelf());
    EXPECT_EQ(cup.OnGetMoney(), 10);
}

TEST_F(GateTest, LiquidGatesFillLayersTwoOneZeroInTheirColoursOnceEach) {
    StackableItem& cup = ThreeLookCup();
    const char* colors[3] = {"orange", "pink", "lime"};
    struct Step {
        std::vector<float> weights; // blend shapes 0, 1, 2 once the layer has grown
        int money;
    };
    // A layer grows as its blend shape falls from 100 to 0, starting with shape 2 and ending with
    // shape 0. Each layer adds 3 to the shown look: 10 + 3 = 13, then 16, then 19.
    const Step steps[3] = {{{100, 100, 0}, 13}, {{100, 0, 0}, 16}, {{0, 0, 0}, 19}};
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        MakeGate(Gate::GateType::Liquid, Vec3(0, 0, 20), colors[g]).HandleGate(cup);
        // Money is checked before any frame runs: the payment is immediate and does not wait for
        // the layer to grow.
        EXPECT_EQ(cup.OnGetMoney(), steps[g].money);
        // Growth takes 30 frames, so 31 leaves one to spare before the weights are compared with
        // their end values.
        Frames(31);
        // Hidden looks are filled along with the shown one, so a later change of look shows the
        // same liquid.
        for (int look = 0; look < 3; ++look) {
            Engine::SkinnedMeshRenderer& liquid = Liquid(cup, look);
            for (int s = 0; s < 3; ++s)
                EXPECT_FLOAT_EQ(liquid.GetBlendShapeWeight(s), steps[g].weights[s]) << s;
            // Layer g is coloured through the glass's slot for it (slots 1, 2, 3 here).
            ASSERT_GT(liquid.MaterialCount(), g + 1);
            EXPECT_EQ(liquid.materials[g + 1]->name, colors[g]);
        }
    }
    EXPECT_EQ(LookMoney(cup), (std::vector<int>{19, 29, 49}));
    // A full glass takes no fourth layer.
    MakeGate(Gate::GateType::Liquid, Vec3(0, 0, 20), "blue").HandleGate(cup);
    EXPECT_EQ(LookMoney(cup), (std::vector<int>{19, 29, 49}));
    EXPECT_EQ(Liquid(cup, 0).materials[3]->name, "lime");
    // The index counts filled layers, so 3 means full, and the refused fourth gate must not raise
    // it.
    EXPECT_EQ(cup.cupPreviews[0]->currentLiquidIndex, 3);
}

TEST_F(GateTest, ALiquidLayerGrowsInLinearlyOverHalfASecond) {
    StackableItem& cup = ThreeLookCup();
    MakeGate(Gate::GateType::Liquid).HandleGate(cup);
    Frames(15); // the tween advances from the frame after the gate on: 0.25 s

    // Halfway through, the weight has dropped from 100 to 50. One frame moves it by about 3.3, so
    // the 0.5 tolerance would catch a tween that is a single frame early or late.
    EXPECT_NEAR(Liquid(cup, 0).GetBlendShapeWeight(2), 50.0f, 0.5f);
    Frames(15);
    EXPECT_FLOAT_EQ(Liquid(cup, 0).GetBlendShapeWeight(2), 0.0f);
}

TEST_F(GateTest, AGlassWithoutASlotForTheNextLayerLeavesTheLookAsItIs) {
    StackableItem& cup = ThreeLookCup();
    // Only the first look's glass is cut down to one slot; the other two keep theirs and serve as
    // the comparison.
    cup.cupPreviews[0]->glass->materialIndexes = {1};
    Gate& gate = MakeGate(Gate::GateType::Liquid);
    gate.HandleGate(cup);
    gate.HandleGate(cup);
    EXPECT_EQ(cup.cupPreviews[0]->currentLiquidIndex, 1);
    // The first look is paid for one layer, 10 + 3, and nothing for the refused one. The others
    // take both: 20 + 6 and 40 + 6.
    EXPECT_EQ(LookMoney(cup), (std::vector<int>{13, 26, 46}));
}

TEST_F(GateTest, TheStackTotalFollowsAndALooseCupIsDressedWithoutChangingIt) {
    Stacker& stack = MakeRunner();
    Frames(1);
    StackableItem& a = ThreeLookCup("A");
    StackableItem& b = ThreeLookCup("B");
    stack.Stack(a);
    stack.Stack(b);
    EXPECT_EQ(stack.MoneyLabel(), "$ 20");
    Gate& gate = MakeGate(Gate::GateType::Lemon);
    gate.HandleGate(b);
    // Only b was dressed, so the total is 10 + 15. The label follows without a frame being run.
    EXPECT_EQ(stack.MoneyLabel(), "$ 25");
    StackableItem& loose = ThreeLookCup("Loose", Vec3(8, 0, 8));
    gate.HandleGate(loose);
    EXPECT_EQ(loose.OnGetMoney(), 15);
    EXPECT_EQ(stack.MoneyLabel(), "$ 25");
}

TEST_F(GateTest, OnlyCupsOnTheCupLayerAreDressed) {
    // The gate stands 50 units to the side, out of reach of the cups, so only the direct
    // OnTriggerEnter calls below can dress them.
    Gate& gate = MakeGate(Gate::GateType::Lemon, Vec3(50, 0, 0));
    StackableItem& offLayer = ThreeLookCup("OffLayer");
    // Two near misses: this one is a real cup on the wrong layer, and the crate below is on the
    // cup layer but has no StackableItem. Both must be ignored.
    offLayer.GetObject().SetLayer(0);
    Engine::SceneObject& crate = scene->CreateObject("Crate", levelRoot);
    crate.SetLayer(cupLayer);
    auto& crateCollider = crate.AddComponent<Engine::BoxCollider>();
    gate.OnTriggerEnter(*offLayer.GetCollider());
    gate.OnTriggerEnter(crateCollider);
    EXPECT_EQ(offLayer.OnGetMoney(), 10);
    StackableItem& cup = ThreeLookCup("OnLayer");
    gate.OnTriggerEnter(*cup.GetCollider());
    EXPECT_EQ(cup.OnGetMoney(), 15);
}

TEST_F(GateTest, OnePassThroughAGateDressesEachCupOfTheStackExactlyOnce) {
    Stacker& stack = MakeRunner();
    Frames(1);
    std::vector<StackableItem*> cups;
    for (int i = 0; i < 3; ++i) {
        cups.push_back(&ThreeLookCup("Cup" + std::to_string(i)));
        stack.Stack(*cups.back());
    }
    // A second of frames lets the stack settle behind the runner before the gate is placed in its
    // way.
    Frames(60);
    MakeGate(Gate::GateType::Liquid, Vec3(0, 1, 10));
    std::vector<AudioType> sounds;
    AudioRequest::SetPlayer(this, [&](AudioType t, float) { sounds.push_back(t); });
    // The runner walks through the gate at 4 units a second; the stack stretches 2.5 units.
    for (int frame = 0; frame < 300; ++frame) {
        // 300 steps of 4/60 make 20 units of travel, in steps of about 0.07, so the cups meet the
        // thin gate collider gradually instead of jumping over it.
        runner->SetPosition(runner->Position() + Vec3(0, 0, 4.0f / 60.0f));
        Frames(1);
    }
    ASSERT_GT(cups[0]->GetObject().Position().z, 12.0f) << "the whole stack went through";
    EXPECT_EQ(sounds, std::vector<AudioType>{AudioType::GatePassed}) << "one sound for the stack's pass";
    for (StackableItem* cup : cups) {
        EXPECT_EQ(cup->cupPreviews[0]->currentLiquidIndex, 1) << cup->GetObject().Name();
        // A cup handled twice would hold two layers and be worth 16, so 13 proves a single
        // contact.
        EXPECT_EQ(cup->OnGetMoney(), 13);
    }
    EXPECT_EQ(stack.MoneyLabel(), "$ 39");
}

// The first stacked cup through a gate flashes its panel (an own copy of the material, given
// back afterwards so gates draw together again) and sends its value label up and away; a loose
// cup dressed by the gate does neither.
TEST_F(GateTest, TheStackPassingFlashesThePanelAndSendsTheLabelAway) {
    Gate& gate = MakeGate(Gate::GateType::Lemon);
    Engine::SceneObject& panelObject = scene->CreateObject("Panel", &gate.GetObject());
    auto& panel = panelObject.AddComponent<Engine::MeshRenderer>();
    auto shared = std::make_shared<Engine::Material>();
    panel.SetMaterial(0, shared);
    Engine::SceneObject& labelObject = scene->CreateObject("Label", &gate.GetObject());
    auto& label = labelObject.AddComponent<Engine::TextMesh>();
    label.text = "+$3";
    gate.panel = &panel;
    gate.label = &label;

    StackableItem& loose = ThreeLookCup("Loose", Vec3(4, 0, 0));
    gate.HandleGate(loose);
    // The loose cup is dressed but must not use up the gate's one flash, which the stack still has
    // to trigger below.
    EXPECT_FALSE(gate.Passed());
    EXPECT_EQ(panel.MaterialFor(0), shared.get());

    Stacker& stack = MakeRunner();
    Frames(1);
    StackableItem& first = ThreeLookCup("First");
    StackableItem& second = ThreeLookCup("Second");
    stack.Stack(first);
    stack.Stack(second);
    gate.HandleGate(first);
    // The copy's address is kept so the next check can tell that the second cup neither restarted
    // the flash nor made another copy.
    Engine::Material* flash = panel.MaterialFor(0);
    EXPECT_NE(flash, shared.get());
    gate.HandleGate(second);
    EXPECT_EQ(panel.MaterialFor(0), flash) << "one flash per gate";
    // After 6 frames, a tenth of a second, the flash and the label's rise are both still under
    // way; the 40 frames further down outlast both.
    Frames(6);
    EXPECT_GT(panel.MaterialFor(0)->emission.r, 0.05f);
    float labelY = labelObject.LocalPosition().y;
    EXPECT_GT(labelY, 0.5f) << "the label floats up";
    Frames(40);
    EXPECT_EQ(panel.MaterialFor(0), shared.get()) << "the shared material is back after the flash";
    EXPECT_FALSE(labelObject.ActiveSelf()) << "the label is gone";
}

} // namespace
