// LayoutElement: what a rectangle asks of the layout groups that place it. Widgets that know
// their own size (images, text labels, layout groups) answer through ILayoutElement; a
// LayoutElement component overrides any of the answers (a value below 0 means "not set").
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine::UI {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // axis 0 is the width, 1 the height. A value below 0 means "no opinion".
    virtual float MinSize(int /*axis*/) const { return -1; }
    virtual float PreferredSize(int /*axis*/) const { return -1; }
    virtual float FlexibleSize(int /*axis*/) const { return -1; }
    // Higher priority answers win over lower ones on the same object.
    virtual int LayoutPriority() const { return 0; }
};

class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float PreferredSize(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
    float FlexibleSize(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }

    float PreferredWidth() const { return preferredWidth; }
    float PreferredHeight() const { return preferredHeight; }
    void SetPreferredWidth(float v) { preferredWidth = v; }
    void SetPreferredHeight(float v) { preferredHeight = v; }

    static void Reflect(TypeBuilder<LayoutElement>& t);
};

} // namespace Engine::UI
