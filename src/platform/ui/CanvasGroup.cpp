/*
 * Registers three UI components, CanvasGroup, RectMask and LayoutElement, and computes the
 * combined effect of canvas groups on an object. Nothing is cached: the parent chain is walked on
 * each call, so a changed group counts from the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectMask.h"

namespace Engine::UI {

TR_COMPONENT(Engine::UI::CanvasGroup, "CanvasGroup")
TR_COMPONENT(Engine::UI::RectMask, "RectMask")
TR_COMPONENT(Engine::UI::LayoutElement, "LayoutElement")

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Of(const SceneObject& object) {
    // Starts from the neutral state, which is also the result when no group applies: full alpha,
    // interactable, blocking.
    State s;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            // A disabled group is skipped entirely, so its ignoreParentGroups does not cut the
            // chain either.
            if (!g || !g->IsActiveAndEnabled()) continue;
            // An alpha of 0.5 here and 0.8 on a parent give 0.4, while one false flag anywhere on
            // the path is enough to turn that flag off.
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            // The stop is only noted here and acted on after the loop, so the group that sets it
            // and its siblings on the same object still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

void RectMask::Reflect(TypeBuilder<RectMask>&) {}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight)
        .Field("layoutPriority", &LayoutElement::layoutPriority);
}

} // namespace Engine::UI
