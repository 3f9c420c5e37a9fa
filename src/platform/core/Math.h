// Math: the engine's vector types and the few conventions every module shares.
//
// World axes: +x right, +y up, +z forward (a left-handed frame). A positive turn about +y turns
// +z towards +x. Euler angles are in degrees and applied z first, then x, then y (roll, pitch,
// yaw), so (0, 90, 0) faces +x and (0, 0, 90) rolls the up axis towards -x.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2Int = glm::ivec2; // integer pairs: ranges (x = low, y = high), grid cells
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4; // r, g, b, a in 0..1

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Up{0, 1, 0};

inline Quat IdentityQuat() {
    return Quat(1, 0, 0, 0);
}

inline Quat EulerToQuat(Vec3 degrees) {
    Quat qy = glm::angleAxis(degrees.y * Deg2Rad, Vec3(0, 1, 0));
    Quat qx = glm::angleAxis(degrees.x * Deg2Rad, Vec3(1, 0, 0));
    Quat qz = glm::angleAxis(degrees.z * Deg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

// Angles in degrees, each in [0, 360), for the order of EulerToQuat.
Vec3 QuatToEuler(Quat q);

// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
Quat LookRotation(Vec3 forward, Vec3 up = Up);

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Angle in degrees wrapped to (-180, 180].
float WrapAngle(float degrees);

inline Color Rgb(int hex, float alpha = 1.0f) {
    return Color(((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha);
}

} // namespace Engine
