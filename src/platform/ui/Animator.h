// Animator: plays animation clips by state name. A controller (a data asset, or built in code)
// has layers; each layer has states, each state one clip; a clip animates properties of the
// object and of its children by path over time: scale, local or anchored position, rotation,
// size, alpha, colour, fill amount and active. Layers run in order, a later layer writing over
// an earlier one (blended by its weight). A state that does not loop holds its last pose, or
// goes on to its `next` state when it has one.
//
// Content: {"type": "AnimatorController", "fields": {"layers": [{"name": "Base",
//   "defaultState": "Idle", "states": [{"name": "Pop", "clip": {"length": 0.3, "loop": false,
//   "tracks": [{"path": "", "property": "Scale", "keys": [{"time": 0, "value": [0, 0, 0, 0],
//   "ease": "OutBack"}, {"time": 0.3, "value": [1, 1, 1, 0]}]}]}}]}]}}
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/tween/Ease.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

struct AnimationKey {
    float time = 0;
    Vec4 value{0.0f};
    Ease::Type ease = Ease::Linear; // from this key to the next
    static void Reflect(TypeBuilder<AnimationKey>& t);
};

struct AnimationTrack {
    enum class Property {
        Scale,
        LocalPosition,
        AnchoredPosition,
        Rotation,
        SizeDelta,
        Alpha,
        Color,
        FillAmount,
        Active
    };
    TR_NESTED_ENUM(Property, {"Scale", 0}, {"LocalPosition", 1}, {"AnchoredPosition", 2}, {"Rotation", 3},
                   {"SizeDelta", 4}, {"Alpha", 5}, {"Color", 6}, {"FillAmount", 7}, {"Active", 8})

    std::string path; // child path from the animator's object; "" is the object itself
    Property property = Property::Scale;
    std::vector<AnimationKey> keys; // by time

    // The value at `time` (held before the first and after the last key).
    Vec4 Sample(float time) const;
    static void Reflect(TypeBuilder<AnimationTrack>& t);
};

struct AnimationClip {
    float length = -1; // seconds; below 0: the time of the last key
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    float Length() const;
    static void Reflect(TypeBuilder<AnimationClip>& t);
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string next; // after a clip that does not loop: go on to this state
    static void Reflect(TypeBuilder<AnimatorState>& t);
};

struct AnimatorLayer {
    std::string name = "Base";
    std::string defaultState;
    float weight = 1;
    std::vector<AnimatorState> states;
    const AnimatorState* Find(std::string_view state) const;
    static void Reflect(TypeBuilder<AnimatorLayer>& t);
};

class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorLayer> layers;
    static void Reflect(TypeBuilder<AnimatorController>& t);
};

class Animator : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };
    TR_NESTED_ENUM(UpdateMode, {"Normal", 0}, {"UnscaledTime", 1})

    AssetRef<AnimatorController> controller;
    float speed = 1;
    UpdateMode updateMode = UpdateMode::Normal;

    void SetController(std::shared_ptr<AnimatorController> c);
    // Starts a state by name from `normalizedTime` (0..1 of its clip). layer -1: the first layer
    // that has the state. An unknown state is reported once per name and changes nothing.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    bool HasState(std::string_view state, int layer = -1) const;
    // "" when the layer plays nothing.
    std::string CurrentState(int layer = 0) const;
    // Time in the current state over its clip's length (beyond 1 once a clip has ended).
    float NormalizedTime(int layer = 0) const;
    bool IsPlaying(std::string_view state, int layer = 0) const { return CurrentState(layer) == state; }
    int LayerCount() const;
    // Advances every layer by `seconds` and applies the poses (the frame step calls this).
    void Advance(float seconds);

    void OnEnable() override;
    void OnLateUpdate() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    struct LayerState {
        const AnimatorState* state = nullptr;
        float time = 0;
    };
    void EnterDefaults();
    void Apply();
    std::vector<LayerState> _layers;
    bool _playedWhileDisabled = false;
    std::vector<std::string> _reported;
};

} // namespace Engine::UI
