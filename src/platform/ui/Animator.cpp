/*
 * Plays keyed clips on a scene object and its children. Keys are sorted when a controller loads or
 * goes through SetController, because sampling searches them by time. Every layer has a
 * LayerState, which holds the state it plays and a clock in seconds. Play and EnterDefaults choose
 * the state; each late update, Advance moves the clocks, follows `next` links and ends in Apply,
 * which samples the tracks and writes the values. The state pointers lead into the controller's
 * own vectors, so those must not be resized while a layer plays from them.
 */
#include "platform/ui/Animator.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Animator, "Animator")
TR_DATA_ASSET(Engine::UI::AnimatorController, "AnimatorController")

void AnimationKey::Reflect(TypeBuilder<AnimationKey>& t) {
    t.Field("time", &AnimationKey::time)
        .Field("value", &AnimationKey::value)
        .Field("ease", &AnimationKey::ease);
}

void AnimationTrack::Reflect(TypeBuilder<AnimationTrack>& t) {
    t.Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("keys", &AnimationTrack::keys);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks);
}

void AnimatorState::Reflect(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("next", &AnimatorState::next);
}

void AnimatorLayer::Reflect(TypeBuilder<AnimatorLayer>& t) {
    t.Field("name", &AnimatorLayer::name)
        .Field("defaultState", &AnimatorLayer::defaultState)
        .Field("weight", &AnimatorLayer::weight)
        .Field("states", &AnimatorLayer::states);
}

namespace {
// Sample's binary search and Length's use of the last key both depend on this order, so it must
// run again after keys are edited in code.
void SortKeys(AnimatorController& c) {
    for (auto& layer : c.layers)
        for (auto& state : layer.states)
            for (auto& track : state.clip.tracks) {
                // A time that is not a number would break the ordering: it reads as 0.
                for (auto& k : track.keys)
                    if (!std::isfinite(k.time)) k.time = 0;
                // A stable sort keeps keys of equal time in their given order. Two keys at 0.5 in
                // mid-track thus make a jump: the value runs towards the first until 0.5 and
                // continues from the second.
                std::stable_sort(
                    track.keys.begin(), track.keys.end(),
                    [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            }
}
} // namespace

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("layers", &AnimatorController::layers).AfterLoad([](AnimatorController& c) { SortKeys(c); });
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode);
}

// Needs sorted keys. An empty track gives zero. The negated test also catches a time that is not a
// number, which reads as the first key.
Vec4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vec4(0.0f);
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above leave a time strictly between first and last key, so `next` is neither
    // begin nor end and both neighbours exist.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    float span = b.time - a.time;
    // With keys at 0 and 0.3, time 0.15 gives u = 0.5, which the earlier key's ease then shapes.
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, Ease::Evaluate(a.ease, u));
}

// A set length wins, even 0. A negative or non-finite one falls back to the latest last key of the
// tracks, or 0 when there are no keys.
float AnimationClip::Length() const {
    if (length >= 0 && std::isfinite(length)) return length;
    float end = 0;
    for (const auto& t : tracks)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    return end;
}

// The first match wins when names repeat. The pointer is good only while `states` is left
// unchanged.
const AnimatorState* AnimatorLayer::Find(std::string_view state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    if (c) SortKeys(*c);
    // The path has to be read before the move below empties `c`.
    controller.path = c ? c->assetPath : std::string();
    controller.asset = std::move(c);
    // Drops the pointers into the previous controller. If the animator is inactive, the layers
    // stay empty until OnEnable sees that the sizes differ and enters the defaults.
    _layers.clear();
    if (IsActiveAndEnabled()) EnterDefaults();
}

int Animator::LayerCount() const {
    return controller.asset ? static_cast<int>(controller.asset->layers.size()) : 0;
}

// Restarts every layer at time 0. A layer whose default is empty or unknown keeps a null state,
// which Advance and Apply skip.
void Animator::EnterDefaults() {
    _layers.assign(LayerCount(), LayerState{});
    for (int i = 0; i < LayerCount(); ++i) {
        const AnimatorLayer& layer = controller.asset->layers[i];
        if (!layer.defaultState.empty()) _layers[i].state = layer.Find(layer.defaultState);
    }
}

bool Animator::HasState(std::string_view state, int layer) const {
    for (int i = 0; i < LayerCount(); ++i)
        if ((layer < 0 || layer == i) && controller.asset->layers[i].Find(state)) return true;
    return false;
}

// Restarts the state even if it is already playing. Only the clock is set here; the pose is
// written by the next Advance.
bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int found = -1;
    const AnimatorState* s = nullptr;
    for (int i = 0; i < LayerCount() && !s; ++i)
        if (layer < 0 || layer == i)
            if ((s = controller.asset->layers[i].Find(state))) found = i;
    if (!s) {
        std::string name(state);
        if (std::find(_reported.begin(), _reported.end(), name) == _reported.end()) {
            _reported.push_back(name);
            Log::Error("animator '" + GetObject().Path() + "': no state \"" + name + "\"" +
                       (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
        }
        return false;
    }
    if (static_cast<int>(_layers.size()) != LayerCount()) _layers.resize(LayerCount());
    _layers[found].state = s;
    float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    // Turns a fraction into seconds: 0.5 of a 0.3 s clip starts at 0.15.
    _layers[found].time = t * s->clip.Length();
    if (!IsActiveAndEnabled()) _playedWhileDisabled = true;
    return true;
}

std::string Animator::CurrentState(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size()) || !_layers[layer].state) return {};
    return _layers[layer].state->name;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size()) || !_layers[layer].state) return 0;
    float len = _layers[layer].state->clip.Length();
    // A clip without length counts as ended. A clip of 0.3 s that does not loop reads 1.5 at 0.45
    // s.
    return len > 0 ? _layers[layer].time / len : 1.0f;
}

void Animator::OnEnable() {
    // Enabling starts the defaults afresh, unless Play chose a state while disabled. The size test
    // covers a controller swapped after that Play.
    if (!_playedWhileDisabled || static_cast<int>(_layers.size()) != LayerCount()) EnterDefaults();
    _playedWhileDisabled = false;
}

void Animator::OnLateUpdate() {
    const Time& time = GetScene().GetTime();
    Advance(updateMode == UpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

void Animator::Advance(float seconds) {
    if (!controller.asset) return;
    if (static_cast<int>(_layers.size()) != LayerCount()) EnterDefaults();
    // A bad or negative step adds no time, but the poses are still written.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    float rate = std::isfinite(speed) ? speed : 1.0f;
    for (int i = 0; i < LayerCount(); ++i) {
        LayerState& ls = _layers[i];
        if (!ls.state) continue;
        ls.time += seconds * rate * (std::isfinite(ls.state->speed) ? ls.state->speed : 1.0f);
        // A finished clip that leads on hands over the time past its end (once per frame).
        float len = ls.state->clip.Length();
        // A loop keeps its clock inside one pass, so hours of looping lose no precision.
        if (ls.state->clip.loop && len > 0 && ls.time >= len) ls.time = std::fmod(ls.time, len);
        // With a 0.3 s clip at 0.35, the next state starts at 0.05, so no time is lost. If `next`
        // names no state of this layer, the current one holds its end.
        if (!ls.state->clip.loop && !ls.state->next.empty() && ls.time >= len) {
            const AnimatorState* next = controller.asset->layers[i].Find(ls.state->next);
            if (next) {
                ls.time = std::max(0.0f, ls.time - len);
                ls.state = next;
            }
        }
    }
    Apply();
}

namespace {

Graphic* FirstGraphic(SceneObject& o) {
    return o.GetComponent<Graphic>();
}

// Below full weight the value is mixed with what the object holds now, including what earlier
// layers just wrote: 1 from the base and 3 at weight 0.5 give 2. A track whose component is absent
// does nothing.
void ApplyTrack(SceneObject& o, const AnimationTrack& track, Vec4 v, float w, bool isRoot) {
    auto blend3 = [&](Vec3 now) { return w >= 1 ? Vec3(v) : glm::mix(now, Vec3(v), w); };
    auto blend2 = [&](Vec2 now) { return w >= 1 ? Vec2(v) : glm::mix(now, Vec2(v), w); };
    auto blend1 = [&](float now) { return w >= 1 ? v.x : Lerp(now, v.x, w); };
    switch (track.property) {
    case AnimationTrack::Property::Scale:
        o.SetLocalScale(blend3(o.LocalScale()));
        break;
    case AnimationTrack::Property::LocalPosition:
        o.SetLocalPosition(blend3(o.LocalPosition()));
        break;
    case AnimationTrack::Property::AnchoredPosition:
        if (auto* r = o.GetComponent<RectTransform>()) r->SetAnchoredPosition(blend2(r->AnchoredPosition()));
        break;
    case AnimationTrack::Property::Rotation:
        o.SetLocalEulerAngles(w >= 1 ? Vec3(v) : glm::mix(o.LocalEulerAngles(), Vec3(v), w));
        break;
    case AnimationTrack::Property::SizeDelta:
        if (auto* r = o.GetComponent<RectTransform>()) r->SetSizeDelta(blend2(r->SizeDelta()));
        break;
    case AnimationTrack::Property::Alpha:
        // A CanvasGroup takes precedence; the graphic's own alpha is written only when there is
        // none.
        if (auto* g = o.GetComponent<CanvasGroup>())
            g->alpha = blend1(g->alpha);
        else if (Graphic* gr = FirstGraphic(o))
            gr->SetAlpha(blend1(gr->Alpha()));
        break;
    case AnimationTrack::Property::Color:
        if (Graphic* gr = FirstGraphic(o)) gr->SetColor(w >= 1 ? v : glm::mix(gr->GetColor(), v, w));
        break;
    case AnimationTrack::Property::FillAmount:
        if (auto* img = o.GetComponent<Image>()) img->SetFillAmount(blend1(img->fillAmount));
        break;
    case AnimationTrack::Property::Active:
        // The animator's own object is never switched off by its clips (it would stop itself).
        if (!isRoot && o.ActiveSelf() != (v.x > 0.5f)) o.SetActive(v.x > 0.5f);
        break;
    }
}

} // namespace

void Animator::Apply() {
    SceneObject& self = GetObject();
    for (int i = 0; i < LayerCount(); ++i) {
        const LayerState& ls = _layers[i];
        if (!ls.state) continue;
        const AnimatorLayer& layer = controller.asset->layers[i];
        float w = std::isfinite(layer.weight) ? Clamp01(layer.weight) : 1.0f;
        if (w <= 0) continue;
        const AnimationClip& clip = ls.state->clip;
        float len = clip.Length();
        float t = ls.time;
        // A clock can still lie past the end here: 0.4 s handed over to a 0.3 s loop samples at
        // 0.1. Without looping the end pose is held, while the stored clock runs on.
        if (len > 0) t = clip.loop ? std::fmod(t, len) : std::min(t, len);
        for (const AnimationTrack& track : clip.tracks) {
            // The path is resolved on every call, and a child that is not found skips just its own
            // track.
            SceneObject* target = track.path.empty() ? &self : self.Find(track.path);
            if (!target) continue;
            ApplyTrack(*target, track, track.Sample(t), w, target == &self);
        }
    }
}

} // namespace Engine::UI
