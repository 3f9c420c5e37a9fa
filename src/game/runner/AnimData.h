// AnimData: the settings of one animated channel (position, rotation or scale) of an
// AutoAnimation: which axes move, the curves that move them, and whether the channel works in
// the parent's frame.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/AnimationCurve.h"

namespace Game {

// Axis flags of a channel. Content gives a name or a number (X | Y = 6).
enum class SomeBitmaskEnum : int { X = 2, Y = 4, Z = 8, All = 16 };
TR_ENUM(SomeBitmaskEnum, {"X", 2}, {"Y", 4}, {"Z", 8}, {"All", 16})

struct AnimData {
    // Position and rotation work in the parent's frame instead of world space.
    bool local = false;
    SomeBitmaskEnum animVector = static_cast<SomeBitmaskEnum>(0);
    // Used for all three axes when All is set.
    Engine::AnimationCurve allAnim;
    Engine::AnimationCurve x;
    Engine::AnimationCurve y;
    Engine::AnimationCurve z;
    // Cached by Init(): the axis is animated on its own.
    bool enabledX = false;
    bool enabledY = false;
    bool enabledZ = false;

    bool Has(SomeBitmaskEnum flag) const {
        return (static_cast<int>(animVector) & static_cast<int>(flag)) != 0;
    }
    bool EnabledX() const { return Has(SomeBitmaskEnum::X) && !EnabledAll(); }
    bool EnabledY() const { return Has(SomeBitmaskEnum::Y) && !EnabledAll(); }
    bool EnabledZ() const { return Has(SomeBitmaskEnum::Z) && !EnabledAll(); }
    bool EnabledAll() const { return Has(SomeBitmaskEnum::All); }
    void Init() {
        enabledX = EnabledX();
        enabledY = EnabledY();
        enabledZ = EnabledZ();
    }
    // Whether axis i (0 x, 1 y, 2 z) is animated, alone or through All (after Init).
    bool Animates(int axis) const {
        if (EnabledAll()) return true;
        return axis == 0 ? enabledX : axis == 1 ? enabledY : enabledZ;
    }
    bool AnimatesAnything() const { return EnabledAll() || enabledX || enabledY || enabledZ; }
    // The channel's vector at time t: (a, a, a) with All, else each enabled axis' curve, else 0.
    Engine::Vec3 Evaluate(float t) const {
        if (EnabledAll()) {
            float a = allAnim.Evaluate(t);
            return Engine::Vec3(a, a, a);
        }
        return Engine::Vec3(enabledX ? x.Evaluate(t) : 0.0f, enabledY ? y.Evaluate(t) : 0.0f,
                            enabledZ ? z.Evaluate(t) : 0.0f);
    }

    static void Reflect(Engine::TypeBuilder<AnimData>& t) {
        t.Field("local", &AnimData::local)
            .Field("animVector", &AnimData::animVector)
            .Field("allAnim", &AnimData::allAnim)
            .Field("x", &AnimData::x)
            .Field("y", &AnimData::y)
            .Field("z", &AnimData::z);
    }
};

} // namespace Game
