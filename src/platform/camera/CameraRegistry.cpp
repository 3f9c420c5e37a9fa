// CameraRegistry: enabled cameras of one scene.
#include "platform/camera/CameraRegistry.h"

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"

#include <algorithm>

namespace Engine {

void CameraRegistry::Add(Camera& camera) {
    // Removing first keeps one entry per camera when it is added twice.
    Remove(camera);
    _cameras.emplace_back(camera);
}

void CameraRegistry::Remove(Camera& camera) {
    std::erase_if(_cameras, [&](const Ref<Camera>& r) { return r.Get() == &camera || !r; });
}

void CameraRegistry::Add(VirtualCamera& camera) {
    // Besides preventing a duplicate, this call sets _sortedDirty, which the new entry needs to
    // reach the sorted list.
    Remove(camera);
    _virtualCameras.emplace_back(camera);
}

void CameraRegistry::Remove(VirtualCamera& camera) {
    std::erase_if(_virtualCameras, [&](const Ref<VirtualCamera>& r) { return r.Get() == &camera || !r; });
    _sortedDirty = true;
}

Camera* CameraRegistry::FirstCamera() const {
    Camera* best = nullptr;
    for (const auto& r : _cameras) {
        Camera* c = r.Get();
        // A camera added again goes to the back of the list, so the ids are compared instead of
        // taking the first entry.
        if (c && c->IsActiveAndEnabled() && (!best || c->SequenceId() < best->SequenceId())) best = c;
    }
    return best;
}

// Returns the cached list itself. A later call may clear and refill it after cameras come or go,
// so don't keep iterators into it across calls.
const std::vector<VirtualCamera*>& CameraRegistry::VirtualCameras() {
    // Cameras leave through OnDisable, which runs before destruction; a ref that reads empty
    // anyway (a teardown path) is dropped here.
    if (std::any_of(_virtualCameras.begin(), _virtualCameras.end(), [](const auto& r) { return !r; })) {
        std::erase_if(_virtualCameras, [](const auto& r) { return !r; });
        _sortedDirty = true;
    }
    if (_sortedDirty) {
        _sorted.clear();
        for (const auto& r : _virtualCameras)
            _sorted.push_back(r.Get());
        // The comparison dereferences both pointers, which is why empty refs are dropped before
        // the list is rebuilt.
        std::sort(_sorted.begin(), _sorted.end(), [](const VirtualCamera* a, const VirtualCamera* b) {
            return a->SequenceId() < b->SequenceId();
        });
        _sortedDirty = false;
    }
    return _sorted;
}

} // namespace Engine
