// Pointer events: what the UI module tells widgets about the finger. Any component can take
// part by deriving from one or more handler interfaces; PointerEvents is a ready component with
// Event members for objects that only need to be told (a full-screen tap area, a row).
//
// Dispatch rules (UiSystem runs them in the input phase of the frame):
// - A press goes to the topmost graphic under the finger that is a raycast target (a fully
//   transparent image counts), in a canvas group chain that blocks rays. From that object the
//   press climbs the parents to the first object with a press handler; every press handler on
//   that object runs. Release goes to the same object as the press.
// - A click is sent when the finger lifts over the object that took the press (or one of its
//   children); a press dragged off and released elsewhere, a drag that starts a scroll, and a
//   cancelled touch do not click.
// - Drags go to the first object up from the pressed one with a drag handler, once the finger
//   moved beyond a small threshold.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace Engine::UI {

struct PointerEventData {
    Vec2 position{0.0f};          // screen pixels, bottom-left origin
    Vec2 pressPosition{0.0f};     // where the press began
    Vec2 delta{0.0f};             // moved since the previous frame
    Ref<SceneObject> hitObject;   // the graphic under the finger now
    Ref<SceneObject> pressObject; // the object whose handlers took the press
    bool dragging = false;
    // Cleared when the press can no longer become a click (dragged into a scroll, cancelled).
    bool eligibleForClick = true;
    double pressTime = 0; // real seconds since start-up, when the press began
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// Selection: the last pressed selectable object (input fields take keys while selected).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

// Events for any object: down, up and click, with the pointer's data.
class PointerEvents : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
public:
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;
    Event<const PointerEventData&> onClick;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(TypeBuilder<PointerEvents>& t);
};

} // namespace Engine::UI
