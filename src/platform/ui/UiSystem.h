// UiSystem: the scene module of the user interface. It knows the enabled canvases, sends the
// first finger (Engine::Input) to the widgets in the input phase of the frame (rules in
// PointerEvents.h), runs layout in the layout phase, and builds the draw list of every active
// canvas after the 3D pass: canvases by sorting order, each tree in child order, canvas group
// alphas multiplied down, masks clipping their children. The null renderer draws nothing, but
// layout and hit-testing work the same headless.
//
// It also reads the keyboard feed (text to the focused input field; the backtick or F1 opens
// the debug console) and a long press of 1.5 s in the top-left corner of the screen, which opens
// the debug console on touch screens.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/PointerEvents.h"

#include <tuple>
#include <vector>

namespace Engine {
class Renderer;
}

namespace Engine::UI {

class Canvas;
class Graphic;
class InputField;

class UiSystem : public SceneModule {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    static UiSystem& Of(Scene& scene) { return scene.GetModule<UiSystem>(); }

    void OnInput() override;
    void OnLayout() override;

    // --- canvases
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    // Enabled root canvases in draw order (sorting order, then the order they were enabled).
    std::vector<Canvas*> RootCanvases() const;

    // --- hit-testing
    struct Hit {
        Graphic* graphic = nullptr;
        SceneObject* object = nullptr;
    };
    // Every graphic under the screen point that catches rays, topmost first.
    std::vector<Hit> RaycastAll(Vec2 screen) const;
    // The topmost such object, or null.
    SceneObject* Raycast(Vec2 screen) const;
    // Whether the finger is over a widget that catches it (the game can ignore such touches).
    bool IsPointerOverUi() const;

    // --- pointer
    // The press in progress (null while the finger is up).
    const PointerEventData* CurrentPress() const { return _pressing ? &_pointer : nullptr; }
    SceneObject* Selected() const { return _selected.Get(); }
    void SetSelected(SceneObject* object);
    // Pixels the finger must move before a press becomes a drag.
    float DragThreshold() const;
    // Seconds of holding in the top-left corner that open the debug console.
    static constexpr float ConsoleHoldSeconds = 1.5f;

    // --- drawing
    void BuildDrawList(UiDrawList& list);
    // Runs layout of every canvas now (the layout phase does it when something changed).
    void LayoutNow();
    // Layout passes the layout phase has run (tests and statistics).
    uint64_t LayoutPasses() const { return _layoutPasses; }
    // The list RenderUi fills each frame.
    UiDrawList& FrameList() { return _frameList; }

private:
    void ProcessPointer();
    void ProcessKeyboard();
    void Press(Vec2 position);
    void Release(bool canceled);
    void Move(Vec2 position, Vec2 delta);
    void UpdateConsoleHold();

    Scene& _scene;
    std::vector<Ref<Canvas>> _canvases;
    PointerEventData _pointer;
    bool _pressing = false;
    Ref<SceneObject> _dragObject;
    Ref<SceneObject> _selected;
    float _cornerHold = -1; // seconds held in the corner; below 0: not holding there
    UiDrawList _frameList;

    void LayoutTrees();
    // What the last layout pass saw: the versions of what layout reads and each root canvas's
    // size and scale.
    struct LayoutKey {
        uint64_t layout = 0;
        // Per root canvas: its size, its scale and its tree's structure (SubtreeVersion).
        std::vector<std::tuple<Vec2, float, uint64_t>> canvases;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey _laidOut, _nextKey;
    uint64_t _layoutPasses = 0;
};

// Draws every canvas of the scene through the renderer's UI path (after Render()).
void RenderUi(Scene& scene, Renderer& renderer, int width, int height);
// One whole frame: the 3D pass, then the UI, each timed, and the counts into the frame statistics.
void DrawFrame(Scene& scene, Renderer& renderer, int width, int height);

} // namespace Engine::UI
