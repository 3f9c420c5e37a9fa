/*
 * Keeps one look of a cup in step with the gates it passes, whether or not its objects exist yet.
 * Before Build, dressings, colours and blend weights are recorded in _worn, _liquidMaterials and
 * _liquidWeights, with prices and defaults read from the parts template. OnCreate triggers Build,
 * which instantiates the parts, wires the references and applies the record; after that the same
 * calls act on the live objects. For each liquid layer SetLiquidMat has to run before
 * SetLiquidBoolean, because the latter advances currentLiquidIndex, which both use.
 */
#include "game/runner/Preview.h"

#include "game/runner/Glass.h"
#include "game/runner/UpgradeComponent.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

#include <string>

namespace Game {

namespace {
constexpr float LiquidGrowSeconds = 0.5f;

// `list` with `material` in `slot`; missing slots draw with the last material, so padding with
// it changes no other layer.
std::vector<Engine::AssetRef<Engine::Material>> WithSlot(std::vector<Engine::AssetRef<Engine::Material>> list,
                                                         int slot,
                                                         const Engine::AssetRef<Engine::Material>& material) {
    // Putting M in slot 3 of {A, B} pads the list to {A, B, B, B} and gives {A, B, B, M}. An empty
    // list is padded with empty references. The slot must not be negative; SetLiquidMat checks
    // that.
    if (static_cast<int>(list.size()) <= slot) {
        Engine::AssetRef<Engine::Material> last =
            list.empty() ? Engine::AssetRef<Engine::Material>{} : list.back();
        list.resize(slot + 1, last);
    }
    list[slot] = material;
    return list;
}
} // namespace

void Preview::Reflect(Engine::TypeBuilder<Preview>& t) {
    t.Field("straw", &Preview::straw)
        .Field("lemon", &Preview::lemon)
        .Field("ice", &Preview::ice)
        .Field("umbrella", &Preview::umbrella)
        .Field("liquidRenderer", &Preview::liquidRenderer)
        .Field("glass", &Preview::glass)
        .Field("parts", &Preview::parts)
        .Field("currentMoney", &Preview::currentMoney)
        .Field("currentLiquidIndex", &Preview::currentLiquidIndex, Engine::NotSaved)
        .Field("firstLiquidActive", &Preview::firstLiquidActive, Engine::NotSaved)
        .Field("secondLiquidActive", &Preview::secondLiquidActive, Engine::NotSaved)
        .Field("thirdLiquidActive", &Preview::thirdLiquidActive, Engine::NotSaved)
        .Action("ActivateLemon", &Preview::ActivateLemon)
        .Action("ActivateIce", &Preview::ActivateIce)
        .Action("ActivateStraw", &Preview::ActivateStraw)
        .Action("ActivateUmbrella", &Preview::ActivateUmbrella);
}

// ---------------------------------------------------------------- parts

const char* Preview::DressingName(Dressing d) {
    // The order must match the Dressing enum, which is the index. The strings are also the object
    // names looked up in the template and among the built children, so renaming a part there
    // breaks the lookup.
    static const char* names[] = {"Lemon", "Straw", "Umbrella", "Ice"};
    return names[static_cast<int>(d)];
}

Engine::Ref<UpgradeComponent>& Preview::DressingRef(Dressing d) {
    switch (d) {
    case Dressing::Lemon:
        return lemon;
    case Dressing::Straw:
        return straw;
    case Dressing::Umbrella:
        return umbrella;
    default:
        return ice;
    }
}

template <class T>
const T* Preview::TemplatePart(const char* name) const {
    if (!parts) return nullptr;
    // Searches the template's roots only, not their children. The first root with the name
    // decides: if it lacks the component, the result is null.
    for (auto& root : parts->Roots())
        if (root->Name() == name) return root->GetComponent<T>();
    return nullptr;
}

const Glass* Preview::TheGlass() const {
    // A wired or built glass wins over the template's. Once the look is built there is no
    // fallback, so a look built without a glass takes no liquid.
    if (const Glass* g = glass.Get()) return g;
    return IsBuilt() ? nullptr : TemplatePart<Glass>("Glass");
}

void Preview::OnCreate() {
    // The look is shown for the first time (or was shown from the start).
    if (!IsBuilt()) Build();
}

void Preview::Build() {
    // From here on IsBuilt() is true, even if the template turns out to be empty, and the other
    // methods stop reading prices and parts from it.
    _built = true;
    Engine::SceneObject& look = GetObject();
    if (parts->Roots().empty()) {
        Engine::Log::Error("Preview: '" + look.Path() + "' field parts names a template without objects");
        return;
    }
    for (auto& root : parts->Roots())
        GetScene().Instantiate(*root, &look);
    if (Engine::SceneObject* g = look.Find("Glass")) glass = g->GetComponent<Glass>();
    if (Engine::SceneObject* l = look.Find("Liquid"))
        liquidRenderer = l->GetComponent<Engine::SkinnedMeshRenderer>();
    for (int i = 0; i < static_cast<int>(Dressing::Count); ++i) {
        auto d = static_cast<Dressing>(i);
        Engine::SceneObject* o = look.Find(DressingName(d));
        UpgradeComponent* u = o ? o->GetComponent<UpgradeComponent>() : nullptr;
        if (!u) continue;
        u->SetPreview(this);
        DressingRef(d) = u;
        // Only made visible, not activated: ActivateDressing already added the price to
        // currentMoney when the gate was passed.
        if (_worn[i]) o->SetActive(true);
    }
    // Without a liquid gate before the build there is no record, and the new mesh keeps the
    // materials and weights it was instantiated with.
    if (_liquidData)
        if (Engine::SkinnedMeshRenderer* r = liquidRenderer.Get()) {
            r->SetSharedMaterials(_liquidMaterials);
            r->blendShapeWeights = _liquidWeights;
        }
}

// Starts the record from the template's own materials and weights, so slots and shapes no gate
// touches keep their look. The copy is made once; a second one would wipe out layers already
// recorded.
void Preview::StartLiquidData() {
    if (_liquidData) return;
    if (const auto* r = TemplatePart<Engine::SkinnedMeshRenderer>("Liquid")) {
        _liquidMaterials = r->GetSharedMaterials();
        _liquidWeights = r->blendShapeWeights;
        _liquidData = true;
    }
}

// ---------------------------------------------------------------- dressings

void Preview::ActivateDressing(Dressing d) {
    // A live dressing handles its own activation. The record below is for a look that still waits
    // for its parts.
    if (UpgradeComponent* u = DressingRef(d).Get()) {
        u->Activate();
        return;
    }
    if (!IsBuilt())
        if (const UpgradeComponent* u = TemplatePart<UpgradeComponent>(DressingName(d))) {
            // A look not shown yet shows no dressing, so it pays on every gate of the kind.
            currentMoney += u->price;
            // The flag holds one dressing however often it is collected, while the money adds up:
            // two lemon gates at a price of 5 add 10 but put on one lemon.
            _worn[static_cast<int>(d)] = true;
            return;
        }
    static const char* fields[] = {"lemon", "straw", "umbrella", "ice"};
    Engine::Log::Error("Preview: '" + GetObject().Path() + "' field " + fields[static_cast<int>(d)] +
                       " names no dressing");
}

// Mirrors what ActivateDressing would pay. DressingRef is not const, so the choice of reference is
// repeated here and has to be kept in step with it.
int32_t Preview::DressingGain(Dressing d) const {
    if (IsBuilt()) {
        const UpgradeComponent* u = d == Dressing::Lemon      ? lemon.Get()
                                    : d == Dressing::Straw    ? straw.Get()
                                    : d == Dressing::Umbrella ? umbrella.Get()
                                                              : ice.Get();
        // A dressing already shown pays nothing more.
        return u && !u->GetObject().ActiveInHierarchy() ? u->price : 0;
    }
    // Before the build the full price is returned even for a dressing already in _worn, matching
    // the payment on every gate in ActivateDressing.
    const UpgradeComponent* u = TemplatePart<UpgradeComponent>(DressingName(d));
    return u ? u->price : 0;
}

int32_t Preview::LiquidGain() const {
    const Glass* g = TheGlass();
    return CanTakeLiquid() && g ? g->liquidPrice : 0;
}

void Preview::ActivateLemon() {
    ActivateDressing(Dressing::Lemon);
}
void Preview::ActivateIce() {
    ActivateDressing(Dressing::Ice);
}
void Preview::ActivateStraw() {
    ActivateDressing(Dressing::Straw);
}
void Preview::ActivateUmbrella() {
    ActivateDressing(Dressing::Umbrella);
}

// ---------------------------------------------------------------- liquid

bool Preview::CanTakeLiquid() const {
    const Glass* g = TheGlass();
    // The index counts layers already filled, so a glass with two material indexes accepts layers
    // 0 and 1 and refuses once the index is 2.
    return g && currentLiquidIndex >= 0 &&
           currentLiquidIndex < static_cast<int32_t>(g->materialIndexes.size());
}

void Preview::SetLiquidMat(const Engine::AssetRef<Engine::Material>& material) {
    if (!CanTakeLiquid()) return;
    Engine::SkinnedMeshRenderer* renderer = liquidRenderer.Get();
    if (!IsBuilt()) StartLiquidData();
    if (!renderer && !_liquidData) return; // a look without a liquid mesh still counts its layers
    const Glass* g = TheGlass();
    int slot = g->materialIndexes[currentLiquidIndex];
    // Checked before WithSlot, which would index the list with a negative slot or grow it to fit a
    // huge one. Only the colour is skipped; SetLiquidBoolean can still fill the layer and pay for
    // it.
    if (slot < 0 || slot > 63) {
        Engine::Log::Error("Glass: '" + g->GetObject().Path() + "' field materialIndexes[" +
                           std::to_string(currentLiquidIndex) + "] is " + std::to_string(slot) +
                           ", not a material slot; the layer keeps its colour");
        return;
    }
    // A live renderer is recoloured at once; otherwise the colour goes into the record that Build
    // puts on.
    if (renderer)
        renderer->SetSharedMaterials(WithSlot(renderer->GetSharedMaterials(), slot, material));
    else
        _liquidMaterials = WithSlot(std::move(_liquidMaterials), slot, material);
}

// Does not test CanTakeLiquid itself, so a caller that wants full glasses left alone must ask
// before calling. The flag is chosen by the index before it is advanced: the first call sets
// firstLiquidActive and leaves the index at 1.
void Preview::SetLiquidBoolean() {
    if (currentLiquidIndex == 0) firstLiquidActive = true;
    if (currentLiquidIndex == 1) secondLiquidActive = true;
    if (currentLiquidIndex == 2) thirdLiquidActive = true;
    ++currentLiquidIndex;
    ActiveLiquid();
}

void Preview::ActiveLiquid() {
    // The first layer stays filled, so this pays once per liquid gate.
    if (firstLiquidActive) {
        // With a liquidPrice of 10, three gates pay 10 each and add 30 in total; the second and
        // third layers have no payment of their own below.
        if (const Glass* g = TheGlass()) currentMoney += g->liquidPrice;
        SmoothBlendShapeWeight(2, 0.0f);
    }
    if (secondLiquidActive) SmoothBlendShapeWeight(1, 0.0f);
    if (thirdLiquidActive) SmoothBlendShapeWeight(0, 0.0f);
}

// Works on the live renderer when there is one. An unbuilt look borrows the template's mesh just
// to check that the shape exists, then writes the weight into the record.
void Preview::SmoothBlendShapeWeight(int index, float targetWeight) {
    Engine::SkinnedMeshRenderer* renderer = liquidRenderer.Get();
    const Engine::SkinnedMeshRenderer* shape = renderer;
    if (!shape && !IsBuilt()) {
        StartLiquidData();
        shape = TemplatePart<Engine::SkinnedMeshRenderer>("Liquid");
    }
    if (!shape) return;
    const Engine::Mesh* mesh = shape->GetMesh();
    if (!mesh || index >= mesh->BlendShapeCount()) {
        Engine::Log::Error("Preview: '" + GetObject().Path() + "' liquid mesh has no blend shape " +
                           std::to_string(index));
        return;
    }
    if (!renderer) {
        // Not shown: the layer is simply full when the look is built.
        if (static_cast<int>(_liquidWeights.size()) <= index) _liquidWeights.resize(index + 1, 0.0f);
        _liquidWeights[index] = targetWeight;
        return;
    }
    // Starting from the current weight keeps repeated calls from ActiveLiquid smooth: a layer
    // already at 0 eases from 0 to 0 and does not empty and refill.
    float from = renderer->GetBlendShapeWeight(index);
    // The tween outlives this call, so it holds a Ref it can test on each step instead of a raw
    // pointer that could dangle once the cup is destroyed.
    Engine::Ref<Engine::SkinnedMeshRenderer> target(renderer);
    Engine::Tween::Value<float>(
        from, targetWeight, LiquidGrowSeconds,
        [target, index](float weight) {
            if (target) target->SetBlendShapeWeight(index, weight);
        },
        renderer)
        .SetEase(Engine::Ease::Linear);
}

} // namespace Game

TR_COMPONENT(Game::Preview, "Preview")
