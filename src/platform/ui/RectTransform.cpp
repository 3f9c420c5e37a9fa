/*
 * Keeps a rectangle's anchored position and its object's local position in step, and works out its
 * size from the anchors and the parent. Pull takes in a move made directly on the object, and Push
 * writes the anchored position back to it. The setters change values between the two, so such a
 * move is read under the old anchors before new ones apply. They also mark layout dirty on a
 * change, which ends the answers GetRect keeps during a layout pass.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace Engine::UI {

TR_COMPONENT(Engine::UI::RectTransform, "RectTransform")

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    // A copy that has _synced set but no _writtenParent looks re-parented, so its next Pull takes
    // the anchored position from the local position.
    t.Field("anchorMin", &RectTransform::_anchorMin)
        .Field("anchorMax", &RectTransform::_anchorMax)
        .Field("pivot", &RectTransform::_pivot)
        .Field("sizeDelta", &RectTransform::_sizeDelta)
        .Field("anchoredPosition", &RectTransform::_anchoredPosition)
        .Field("_writtenLocal", &RectTransform::_writtenLocal, Private)
        .Field("_synced", &RectTransform::_synced, Private);
}

RectTransform* RectTransform::ParentRect() const {
    if (_rootCanvas) return nullptr;
    SceneObject* parent = GetObject().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    RectTransform* parent = ParentRect();
    return parent ? parent->GetRect().size : Vec2(0.0f);
}

// The anchor point in the parent's local space, picked between the two anchors by the pivot. In a
// parent spanning -100..100, anchors 0 and 0.5 with pivot 0.5 give -100 + 200 * 0.25 = -50.
Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return Vec2(0.0f);
    Rect pr = parent->GetRect();
    return pr.min + pr.size * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

namespace {
// Layout passes begun so far (0: none), and how deep in one the program is.
uint64_t g_layoutPass = 0;
int g_layoutDepth = 0;
} // namespace

// Only the outermost call starts a new pass number. Each begin needs its end, or GetRect would go
// on keeping answers outside a pass.
void RectTransform::BeginLayoutPass() {
    if (g_layoutDepth++ == 0) ++g_layoutPass;
}

void RectTransform::EndLayoutPass() {
    --g_layoutDepth;
}

Rect RectTransform::GetRect() const {
    // Outside a pass nothing is kept: a field can be written without a setter (loading, cloning).
    const bool keep = g_layoutDepth > 0;
    // Both numbers must match, since a new pass or a layout change inside one makes the kept
    // rectangle stale. Passes count from 1, so the initial _keptPass of 0 matches none.
    if (keep && _keptPass == g_layoutPass && _keptVersion == LayoutVersion()) return _keptRect;
    Vec2 size;
    if (Canvas* canvas = _rootCanvas.Get())
        size = canvas->Size();
    else
        size = ParentSize() * (_anchorMax - _anchorMin) + _sizeDelta;
    const Rect rect{-_pivot * size, size};
    if (keep) {
        _keptRect = rect;
        _keptPass = g_layoutPass;
        _keptVersion = LayoutVersion();
    }
    return rect;
}

void RectTransform::Pull() const {
    if (_rootCanvas) return;
    if (!_synced) {
        Push();
        return;
    }
    const SceneObject& object = GetObject();
    Vec3 local = object.LocalPosition();
    Vec2 now(local.x, local.y);
    if (now != _writtenLocal || object.Parent() != _writtenParent) {
        // The object was moved or re-parented directly: where it is now is the new anchored
        // position (a re-parent that kept the local position keeps it).
        _anchoredPosition = now - AnchorReference();
        _writtenLocal = now;
        _writtenParent = object.Parent();
    }
}

void RectTransform::Push() const {
    if (_rootCanvas) return;
    Vec2 want = AnchorReference() + _anchoredPosition;
    SceneObject& object = GetObject();
    Vec3 local = object.LocalPosition();
    // Writes only on a difference, and keeps the object's z, which the rectangle does not govern.
    if (local.x != want.x || local.y != want.y) object.SetLocalPosition(Vec3(want, local.z));
    _writtenLocal = want;
    _writtenParent = object.Parent();
    _synced = true;
}

void RectTransform::Apply() const {
    Pull();
    Push();
}

void RectTransform::ApplyChain() const {
    if (RectTransform* parent = ParentRect()) parent->ApplyChain();
    Apply();
}

Vec2 RectTransform::AnchoredPosition() const {
    Pull();
    return _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Pull();
    if (v != _anchoredPosition) MarkLayoutDirty();
    _anchoredPosition = v;
    Push();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Pull();
    if (v != _anchorMin) MarkLayoutDirty();
    _anchorMin = v;
    Push();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Pull();
    if (v != _anchorMax) MarkLayoutDirty();
    _anchorMax = v;
    Push();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Pull();
    if (min != _anchorMin || max != _anchorMax) MarkLayoutDirty();
    _anchorMin = min;
    _anchorMax = max;
    Push();
}

void RectTransform::SetPivot(Vec2 v) {
    Pull();
    if (v != _pivot) MarkLayoutDirty();
    _pivot = v;
    Push();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Pull();
    if (v != _sizeDelta) MarkLayoutDirty();
    _sizeDelta = v;
    Push();
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - _sizeDelta * _pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + _sizeDelta * (Vec2(1.0f) - _pivot);
}

// Moves the lower-left corner and leaves the upper-right one in place. From size delta 100, pivot
// 0.5 and position 0, setting -70 gives offset -20, size delta 120 and position -10, so OffsetMax
// is still -10 + 60 = 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    if (offset != Vec2(0.0f)) MarkLayoutDirty();
    _sizeDelta -= offset;
    _anchoredPosition += offset * (Vec2(1.0f) - _pivot);
    Push();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    // OffsetMax runs Pull on the way, so the fields are up to date before they change.
    Vec2 offset = v - OffsetMax();
    if (offset != Vec2(0.0f)) MarkLayoutDirty();
    _sizeDelta += offset;
    _anchoredPosition += offset * _pivot;
    Push();
}

void RectTransform::Stretch() {
    Pull();
    MarkLayoutDirty();
    _anchorMin = Vec2(0.0f);
    _anchorMax = Vec2(1.0f);
    _sizeDelta = Vec2(0.0f);
    _anchoredPosition = Vec2(0.0f);
    Push();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = static_cast<int>(axis);
    Vec2 delta = _sizeDelta;
    // The delta holds only what the anchors do not span: 300 wanted in a parent 400 wide with
    // anchors 0..1 gives -100.
    delta[a] = size - ParentSize()[a] * (_anchorMax[a] - _anchorMin[a]);
    SetSizeDelta(delta);
}

void RectTransform::SetSize(Vec2 size) {
    Vec2 span = ParentSize() * (_anchorMax - _anchorMin);
    SetSizeDelta(size - span);
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    ApplyChain();
    Rect r = GetRect();
    const SceneObject& o = GetObject();
    Vec2 mn = r.min, mx = r.Max();
    return {o.TransformPoint(Vec3(mn.x, mn.y, 0)), o.TransformPoint(Vec3(mn.x, mx.y, 0)),
            o.TransformPoint(Vec3(mx.x, mx.y, 0)), o.TransformPoint(Vec3(mx.x, mn.y, 0))};
}

bool RectTransform::IsCanvasRoot() const {
    return static_cast<bool>(_rootCanvas);
}

// While a canvas is set, ParentRect answers null, GetRect takes the canvas's size, and Pull and
// Push leave the object's local position alone.
void RectTransform::SetRootCanvas(Canvas* canvas) {
    MarkLayoutDirty();
    _rootCanvas = Ref<Canvas>(canvas);
    if (!canvas) _synced = false; // the anchored position applies again under a parent
}

} // namespace Engine::UI
