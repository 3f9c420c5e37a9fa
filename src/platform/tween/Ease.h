// Ease: the easing functions of the tween service. Each maps a fraction of a tween's time in
// [0, 1] to a fraction of its change: 0 gives 0 and 1 gives 1; back and elastic overshoot in
// between. The default ease of every tween is out-quad (Ease::Default).
//
// Formulas are the common closed forms (back overshoot 1.70158, elastic period 1/3, bounce with
// four arcs), so the values match what designers know from other tools.
#pragma once

#include "platform/core/Reflection.h"

#include <cstdint>

namespace Engine {

class Ease {
public:
    enum Type : uint8_t {
        Linear,
        InSine,
        OutSine,
        InOutSine,
        InQuad,
        OutQuad,
        InOutQuad,
        InCubic,
        OutCubic,
        InOutCubic,
        InQuart,
        OutQuart,
        InOutQuart,
        InQuint,
        OutQuint,
        InOutQuint,
        InExpo,
        OutExpo,
        InOutExpo,
        InCirc,
        OutCirc,
        InOutCirc,
        InBack,
        OutBack,
        InOutBack,
        InElastic,
        OutElastic,
        InOutElastic,
        InBounce,
        OutBounce,
        InOutBounce,
    };
    TR_NESTED_ENUM(Type, {"Linear", Linear}, {"InSine", InSine}, {"OutSine", OutSine},
                   {"InOutSine", InOutSine}, {"InQuad", InQuad}, {"OutQuad", OutQuad},
                   {"InOutQuad", InOutQuad}, {"InCubic", InCubic}, {"OutCubic", OutCubic},
                   {"InOutCubic", InOutCubic}, {"InQuart", InQuart}, {"OutQuart", OutQuart},
                   {"InOutQuart", InOutQuart}, {"InQuint", InQuint}, {"OutQuint", OutQuint},
                   {"InOutQuint", InOutQuint}, {"InExpo", InExpo}, {"OutExpo", OutExpo},
                   {"InOutExpo", InOutExpo}, {"InCirc", InCirc}, {"OutCirc", OutCirc},
                   {"InOutCirc", InOutCirc}, {"InBack", InBack}, {"OutBack", OutBack},
                   {"InOutBack", InOutBack}, {"InElastic", InElastic}, {"OutElastic", OutElastic},
                   {"InOutElastic", InOutElastic}, {"InBounce", InBounce}, {"OutBounce", OutBounce},
                   {"InOutBounce", InOutBounce})

    // The ease of a tween that sets none.
    static constexpr Type Default = OutQuad;

    // Eased fraction for t in [0, 1]; t outside is clamped, NaN reads as 0.
    static float Evaluate(Type type, float t);
};

} // namespace Engine
