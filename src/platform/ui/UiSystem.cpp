/*
 * Turns the first touch and the keyboard feed into handler calls on scene objects, and walks the
 * canvas trees for layout, drawing and hit-testing. Drawing and hit-testing share one walker, so
 * both see the same order, group state and clips; hit-testing then reverses the result to put the
 * topmost first. A press fills the pointer state, moves update it and may start a drag, and the
 * release sends the up, click and end-drag calls. Handlers may destroy objects, so the press, drag
 * and selection targets are kept as refs and looked up again between calls.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DebugConsoleView.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyboardFeed.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

// Every enabled component of type I on the object, as refs (handlers may destroy things).
template <class I>
std::vector<Ref<Component>> HandlersOn(SceneObject* object) {
    std::vector<Ref<Component>> out;
    // Null and inactive objects give an empty list, so callers can pass on a raycast that hit
    // nothing.
    if (!object || !object->ActiveInHierarchy()) return out;
    for (auto& c : object->Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroyRequested())
            out.emplace_back(c.get());
    return out;
}

// The first object from `object` up that has an enabled handler of type I.
template <class I>
SceneObject* FindHandlerObject(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent())
        if (!HandlersOn<I>(o).empty()) return o;
    return nullptr;
}

// The handler list is collected first and each ref is checked again just before its call, because
// an earlier handler may have destroyed or disabled a later one. The cast cannot fail, since the
// list was filtered by the same I.
template <class I, class F>
void Send(SceneObject* object, F&& call) {
    for (Ref<Component>& ref : HandlersOn<I>(object)) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
        call(*dynamic_cast<I*>(c));
    }
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return UiRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The upright box around the corners. For a rotated rectangle it is larger than the shape: a 100
// unit square turned by 45 degrees gives a box about 141 wide.
UiRect Bounds(const std::array<Vec3, 4>& c) {
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return UiRect{x0, y0, x1 - x0, y1 - y0};
}

bool Finite(const std::array<Vec3, 4>& c) {
    for (const Vec3& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

template <class T>
T* EnabledOn(const SceneObject& o) {
    for (auto& c : o.Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsActiveAndEnabled()) return t;
    return nullptr;
}

// Walks a canvas tree in draw order with the inherited group state and clip.
struct Walker {
    // Passed by value down the tree, so what one branch changes never reaches its siblings. `clip`
    // has meaning only while `clipped` is true.
    struct State {
        float alpha = 1;
        bool blocks = true;
        bool clipped = false;
        UiRect clip;
    };

    // Visits an object before its children, so children draw over their parent. An inactive object
    // ends its whole branch before any clip is pushed.
    template <class Visit, class PushClip, class PopClip>
    static void Walk(SceneObject& o, State s, Visit& visit, PushClip& push, PopClip& pop) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            // Drops the inherited alpha and blocking, but not the clip. Otherwise alphas multiply:
            // 0.5 inside 0.5 gives 0.25, and one group that does not block switches off blocking
            // for the branch.
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha;
                s.blocks = g->blocksRaycasts;
            } else {
                s.alpha *= g->alpha;
                s.blocks = s.blocks && g->blocksRaycasts;
            }
        }
        RectTransform* rect = o.GetComponent<RectTransform>();
        // Visited before the object's own mask is applied, so a mask clips the children but not
        // the graphics beside it. An object without a rectangle is passed over, yet its children
        // are still walked.
        if (rect) visit(o, *rect, s);
        bool masked = false;
        if (rect && EnabledOn<RectMask>(o)) {
            auto corners = rect->WorldCorners();
            UiRect r = Finite(corners) ? Bounds(corners) : UiRect{};
            // A nested mask can only narrow the clip. The clip is an upright box, so a rotated
            // mask clips to its bounds.
            s.clip = s.clipped ? Intersect(s.clip, r) : r;
            s.clipped = true;
            masked = true;
            push(s.clip);
        }
        // Children may be added by handlers during a walk; index-based and re-checked.
        for (size_t i = 0; i < o.Children().size(); ++i)
            Walk(*o.Children()[i], s, visit, push, pop);
        // Matches the push above, so the clip stack is back to its earlier depth before the next
        // sibling.
        if (masked) pop();
    }
};

// A rectangle as if unrotated about its centre, with the rotation in degrees kept apart.
struct Placement {
    UiRect rect;
    float rotation = 0;
    float pixelScale = 1;
};

// Takes width from the edge c[0] to c[3] and height from c[0] to c[1], so rotation does not change
// the size. Corners (0,0), (0,50), (100,50), (100,0) give centre (50,25), size 100 by 50 and
// rotation 0. Returns false when a corner or the scale is not finite, and `out` must not be used
// then.
bool Place(const RectTransform& rect, Placement& out) {
    auto c = rect.WorldCorners();
    if (!Finite(c)) return false;
    Vec2 x(c[3].x - c[0].x, c[3].y - c[0].y);
    Vec2 y(c[1].x - c[0].x, c[1].y - c[0].y);
    float w = glm::length(x), h = glm::length(y);
    Vec2 centre((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    out.rect = UiRect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    // An edge of zero length has no direction, so the angle is set to 0.
    out.rotation = w > 0 ? std::atan2(x.y, x.x) * Rad2Deg : 0.0f;
    const Mat4& m = rect.GetObject().LocalToWorld();
    // The length of the matrix's second column: how far one local unit along y reaches in world
    // space.
    out.pixelScale = glm::length(Vec3(m[1]));
    return std::isfinite(out.pixelScale);
}

} // namespace

UiSystem::UiSystem(Scene& scene) : _scene(scene) {}
UiSystem::~UiSystem() = default;

void UiSystem::Register(Canvas& canvas) {
    // A second registration is ignored, so a canvas is not drawn twice and keeps its place in the
    // order.
    for (auto& c : _canvases)
        if (c.Get() == &canvas) return;
    _canvases.emplace_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
    // Also sweeps out refs whose canvas is already gone.
    std::erase_if(_canvases, [&](const Ref<Canvas>& c) { return c.Get() == &canvas || !c; });
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (auto& ref : _canvases)
        if (Canvas* c = ref.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    // The sort must be stable, as equal orders keep their registration order: A(0), B(5), C(0)
    // become A, C, B.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// ---------------------------------------------------------------- layout and drawing

void UiSystem::OnLayout() {
    // An idle frame lays nothing out: only a change since the last pass (see MarkLayoutDirty), a
    // change of structure inside a root canvas's tree or a root canvas of another size makes one. The key is
    // read before the pass, so what the pass itself changes gets one more pass, as a tree that needs two
    // passes to settle did when every frame laid out.
    LayoutKey& key = _nextKey;
    key.layout = LayoutVersion();
    key.canvases.clear();
    for (Canvas* c : RootCanvases()) {
        // Placement is refreshed before size and scale are read, so the key compares current
        // values.
        c->UpdateRootPlacement();
        key.canvases.emplace_back(c->Size(), c->ScaleFactor(), c->GetObject().SubtreeVersion());
    }
    if (key == _laidOut) return;
    // Swapping instead of copying lets both keys reuse their vector storage. The old key left in
    // _nextKey is overwritten by the next call.
    std::swap(_laidOut, key);
    ++_layoutPasses;
    LayoutTrees();
}

// Lays out without comparing or storing the key and without counting a pass, so the next layout
// phase still judges by its own last pass.
void UiSystem::LayoutNow() {
    for (Canvas* c : RootCanvases())
        c->UpdateRootPlacement();
    LayoutTrees();
}

// Expects the root placements to be up to date; both callers refresh them first.
void UiSystem::LayoutTrees() {
    for (Canvas* c : RootCanvases())
        LayoutTree(c->GetObject());
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    for (Canvas* canvas : RootCanvases()) {
        if (!canvas->GetRectTransform()) continue;
        auto visit = [&](SceneObject& o, RectTransform& rect, const Walker::State& s) {
            // Skips only this object. The walk goes on to its children, where a group that ignores
            // its parents can be visible again.
            if (s.alpha <= 0) return;
            Placement p;
            bool placed = false;
            for (auto& comp : o.Components()) {
                auto* g = dynamic_cast<Graphic*>(comp.get());
                if (!g || !g->IsActiveAndEnabled()) continue;
                // Placed once, at the first enabled graphic, and shared by the others on the
                // object. If placing fails, none of them is drawn.
                if (!placed && !(placed = Place(rect, p))) return;
                DrawContext ctx{list, s.alpha, p.rect, p.rotation, p.pixelScale};
                g->Draw(ctx);
            }
        };
        auto push = [&](const UiRect& r) { list.PushClip(r); };
        auto pop = [&]() { list.PopClip(); };
        Walker::Walk(canvas->GetObject(), Walker::State{}, visit, push, pop);
    }
}

void RenderUi(Scene& scene, Renderer& renderer, int width, int height) {
    UiSystem* ui = scene.FindModule<UiSystem>();
    if (!ui) return;
    // One list kept by the module and reused frame after frame (no allocation once warm).
    UiDrawList& list = ui->FrameList();
    list.Clear();
    ui->BuildDrawList(list);
    if (!list.Empty()) renderer.RenderUi(list, width, height);
}

// The inner blocks end each timer before the next step, so both phases are closed when the
// statistics are published.
void DrawFrame(Scene& scene, Renderer& renderer, int width, int height) {
    {
        PhaseTimer t(FrameStats::Phase::Render);
        renderer.Render(scene, width, height);
    }
    {
        PhaseTimer t(FrameStats::Phase::Ui);
        RenderUi(scene, renderer, width, height);
    }
    renderer.PublishStats();
}

// ---------------------------------------------------------------- hit-testing

std::vector<UiSystem::Hit> UiSystem::RaycastAll(Vec2 screen) const {
    std::vector<Hit> hits;
    // A position that is not finite hits nothing.
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return hits;
    for (Canvas* canvas : RootCanvases()) {
        const Camera* camera = canvas->ConversionCamera();
        auto visit = [&](SceneObject& o, RectTransform& rect, const Walker::State& s) {
            // Only blocking counts here, not alpha: a group faded to 0 still catches touches
            // unless it stops blocking. Children are still tested after this return.
            if (!s.blocks) return;
            if (s.clipped && !s.clip.Contains(screen)) return;
            for (auto& comp : o.Components()) {
                auto* g = dynamic_cast<Graphic*>(comp.get());
                if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
                Vec2 local;
                if (!Points::ScreenToLocalPointInRectangle(rect, screen, camera, local)) continue;
                if (!rect.GetRect().Contains(local) || !g->IsRaycastLocationValid(local)) continue;
                hits.push_back(Hit{g, &o});
                // One hit per object at most: the first of its graphics that accepts the point.
                break;
            }
        };
        auto push = [](const UiRect&) {};
        auto pop = []() {};
        Walker::Walk(canvas->GetObject(), Walker::State{}, visit, push, pop);
    }
    std::reverse(hits.begin(), hits.end()); // drawn last is on top
    return hits;
}

SceneObject* UiSystem::Raycast(Vec2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().object;
}

bool UiSystem::IsPointerOverUi() const {
    if (Input::TouchCount() == 0) return false;
    return Raycast(Input::TouchPosition()) != nullptr;
}

// ---------------------------------------------------------------- pointer

float UiSystem::DragThreshold() const {
    // About a millimetre and a half of finger travel, never under 10 pixels.
    float dpi = Input::ScreenDpi();
    // 400 dpi gives 24 pixels; 160 dpi gives 9.6, which is raised to 10.
    return std::max(10.0f, (std::isfinite(dpi) ? dpi : Input::DefaultDpi) * 0.06f);
}

void UiSystem::SetSelected(SceneObject* object) {
    SceneObject* old = _selected.Get();
    if (old == object) return;
    // Stored before the calls, so handlers that ask for the selection see the new one. The old
    // object is told first, and selecting the same object again sends nothing.
    _selected = Ref<SceneObject>(object);
    if (old) Send<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    if (object) Send<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void UiSystem::OnInput() {
    // Keys go first, so text typed this frame reaches the field that was selected before a new
    // press can move the selection.
    ProcessKeyboard();
    ProcessPointer();
}

void UiSystem::ProcessPointer() {
    Input::Phase phase = Input::TouchPhase();
    Vec2 position = Input::TouchPosition();
    switch (phase) {
    case Input::Phase::Began:
        // A new touch while a press is still open means its end was not seen, so the old press is
        // canceled: its object gets the up call but no click.
        if (_pressing) Release(true);
        Press(position);
        break;
    case Input::Phase::Moved:
    case Input::Phase::Stationary:
        if (_pressing) Move(position, Input::TouchDeltaPosition());
        break;
    case Input::Phase::Ended:
        if (_pressing) {
            // The finger may lift at a new place with no move reported before. From (100,100) to
            // (130,100) this sends a last move of (30,0), so drag and release use the final
            // position.
            if (position != _pointer.position) Move(position, position - _pointer.position);
            Release(false);
        }
        break;
    case Input::Phase::Canceled:
        if (_pressing) Release(true);
        break;
    case Input::Phase::None:
        // The touch vanished without an end, which counts as a cancel.
        if (_pressing) Release(true);
        break;
    }
    UpdateConsoleHold();
}

void UiSystem::Press(Vec2 position) {
    _pointer = PointerEventData{};
    _pointer.position = _pointer.pressPosition = position;
    _pointer.pressTime = _scene.GetTime().realtimeSinceStartup;
    _pressing = true;
    SceneObject* hit = Raycast(position);
    _pointer.hitObject = Ref<SceneObject>(hit);

    SceneObject* downTarget = FindHandlerObject<IPointerDownHandler>(hit);
    // An object that handles only clicks still becomes the press target, which the release needs
    // to match its click.
    SceneObject* pressTarget = downTarget ? downTarget : FindHandlerObject<IPointerClickHandler>(hit);
    _pointer.pressObject = Ref<SceneObject>(pressTarget);
    // Searched apart from the press target: for a button inside a scroll area the press can belong
    // to the button and the drag to the area.
    _dragObject = Ref<SceneObject>(FindHandlerObject<IDragHandler>(hit));

    // The pressed selectable becomes the selection; a press elsewhere clears it.
    SetSelected(FindHandlerObject<ISelectHandler>(hit));
    if (downTarget)
        Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(_pointer); });

    // The debug console's corner: the top-left of the screen.
    Vec2 screen = Input::ScreenSize();
    float corner = 200.0f * Canvas::ScaleFactorFor(screen, {1080, 1920}, 0.5f);
    // 0 starts the hold timer and -1 turns it off. With y growing upwards, a corner of 200 on a
    // screen 1920 high covers x up to 200 and y from 1720.
    _cornerHold = (position.x <= corner && position.y >= screen.y - corner) ? 0.0f : -1.0f;
}

void UiSystem::Move(Vec2 position, Vec2 delta) {
    _pointer.position = position;
    _pointer.delta = delta;
    SceneObject* drag = _dragObject.Get();
    // Measured from where the press began, not from the last move, so slow movement adds up. Once
    // started, the drag goes on even if the finger returns.
    if (!_pointer.dragging && drag && glm::length(position - _pointer.pressPosition) >= DragThreshold()) {
        _pointer.dragging = true;
        // A drag that belongs to another object than the press (a scroll over a button) takes
        // the press away: the button is released and will not click.
        SceneObject* press = _pointer.pressObject.Get();
        if (press && press != drag) {
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(_pointer); });
            _pointer.eligibleForClick = false;
            _pointer.pressObject.Reset();
        }
        Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(_pointer); });
    }
    // Looked up again because the begin handler may have destroyed the object. The move that
    // starts a drag also sends its first drag call.
    if (_pointer.dragging && (drag = _dragObject.Get()))
        Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(_pointer); });
    // The hold allows three times the drag threshold, so a slightly unsteady finger does not end
    // it: 72 pixels where a drag starts at 24.
    if (_cornerHold >= 0 && glm::length(position - _pointer.pressPosition) > DragThreshold() * 3)
        _cornerHold = -1;
}

void UiSystem::Release(bool canceled) {
    // Cleared before any handler runs, so CurrentPress is already null during the up, click and
    // end-drag calls.
    _pressing = false;
    SceneObject* hit = canceled ? nullptr : Raycast(_pointer.position);
    _pointer.hitObject = Ref<SceneObject>(hit);
    if (canceled) _pointer.eligibleForClick = false;
    if (SceneObject* press = _pointer.pressObject.Get()) {
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(_pointer); });
        // Released over the pressed object (or a child of it): a click.
        SceneObject* clickTarget = FindHandlerObject<IPointerClickHandler>(hit);
        // Read again since an up handler may have destroyed the object. Apart from a drag that
        // took the press away, only the place of release matters: a finger that leaves the button
        // and comes back still clicks.
        press = _pointer.pressObject.Get();
        if (press && _pointer.eligibleForClick && clickTarget == press)
            Send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(_pointer); });
    }
    // Sent on a cancel too, so a drag that began is also ended as long as its object lives.
    if (_pointer.dragging)
        if (SceneObject* drag = _dragObject.Get())
            Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(_pointer); });
    _pointer.dragging = false;
    _dragObject.Reset();
    _cornerHold = -1;
}

void UiSystem::UpdateConsoleHold() {
    if (!_pressing || _cornerHold < 0) return;
    // Unscaled time keeps the hold at 1.5 real seconds, about 90 frames at 60 per second, whatever
    // the game's time scale.
    _cornerHold += _scene.GetTime().unscaledDeltaTime;
    if (_cornerHold >= ConsoleHoldSeconds) {
        _cornerHold = -1; // once per press
        if (!DebugConsoleView::IsAllowed()) return;
        // Lifting the finger after the console toggles must not click the widget under it.
        _pointer.eligibleForClick = false;
        DebugConsoleView::Toggle(_scene);
    }
}

// ---------------------------------------------------------------- keyboard

void UiSystem::ProcessKeyboard() {
    for (const KeyboardFeed::Entry& e : KeyboardFeed::Drain()) {
        // Handled before the field lookup, so these keys work with nothing selected and never
        // reach a field.
        if (e.key == KeyboardFeed::Key::Backquote || e.key == KeyboardFeed::Key::F1) {
            if (DebugConsoleView::IsAllowed()) DebugConsoleView::Toggle(_scene);
            continue;
        }
        // Looked up for each entry, because an earlier one in the same batch may have changed the
        // selection. Without a focused field the entry is dropped.
        SceneObject* selected = _selected.Get();
        InputField* field = selected ? EnabledOn<InputField>(*selected) : nullptr;
        if (!field || !field->IsFocused()) continue;
        switch (e.key) {
        case KeyboardFeed::Key::Unknown:
            // The console key arrives as a character too; it never types.
            if (e.text != "`") field->AppendText(e.text);
            break;
        case KeyboardFeed::Key::Backspace:
            field->Backspace();
            break;
        case KeyboardFeed::Key::Enter:
            field->Submit();
            break;
        case KeyboardFeed::Key::Escape:
            // Goes through SetSelected so the field gets its deselect call; later text in this
            // batch then finds no field, unless a handler selects one.
            SetSelected(nullptr);
            break;
        default:
            break;
        }
    }
}

} // namespace Engine::UI
