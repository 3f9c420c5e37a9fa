// CameraNoise: a deterministic shake for the virtual camera on the same object. Smooth gradient
// noise per channel (three of position in the camera's own axes, three of rotation in degrees)
// scaled by the amplitudes and by amplitudeGain; frequencyGain speeds it up. The game shakes a
// camera by raising amplitudeGain for a while. The same seed gives the same shake everywhere.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>

namespace Engine {

template <class T>
class TypeBuilder;
struct CameraState;

class CameraNoise : public Component {
public:
    float amplitudeGain = 1;
    float frequencyGain = 1;
    Vec3 positionAmplitude{0.0f}; // world units
    Vec3 rotationAmplitude{0.0f}; // degrees
    float frequency = 1;          // noise cycles per second at a gain of 1
    int seed = 0;

    // Advances the noise clock (game seconds times frequency and gain).
    void Advance(float deltaTime);
    Vec3 PositionOffset() const;
    Vec3 RotationOffset() const;
    // Adds the current offsets to a pose.
    void Apply(CameraState& state) const;

    // Smooth gradient noise in about -1..1, 0 at whole numbers; deterministic per (x, channel).
    static float Noise1D(double x, uint32_t channel);

    static void Reflect(TypeBuilder<CameraNoise>& t);

private:
    double _time = 0;
};

} // namespace Engine
