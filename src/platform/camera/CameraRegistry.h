// CameraRegistry: the scene's enabled real and virtual cameras, kept by the scene module so that
// Camera::Main() and the blender find them without walking the scene tree.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Camera;
class VirtualCamera;

class CameraRegistry : public SceneModule {
public:
    explicit CameraRegistry(Scene&) {}

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);

    // The enabled camera created first (lowest sequence id), or nullptr.
    Camera* FirstCamera() const;
    // Enabled virtual cameras, in sequence-id order.
    const std::vector<VirtualCamera*>& VirtualCameras();

    // Stamps priority changes and enables; a later stamp wins between equal priorities.
    uint64_t NextStamp() { return ++_stamp; }

private:
    std::vector<Ref<Camera>> _cameras;
    std::vector<Ref<VirtualCamera>> _virtualCameras;
    std::vector<VirtualCamera*> _sorted;
    bool _sortedDirty = true;
    uint64_t _stamp = 0;
};

} // namespace Engine
