// RenderRegistry: the scene module that knows every enabled renderer, light and render-settings
// component, so a frame is collected without walking the whole object tree. Components add
// themselves when enabled and leave when disabled (the scene disables everything before it
// frees objects, so the lists never hold a freed component).
#pragma once

#include "platform/core/Scene.h"

#include <vector>

namespace Engine {

class MeshRenderer;
class TextMesh;
class ParticleSystem;
class Light;
class RenderSettings;

class RenderRegistry : public SceneModule {
public:
    explicit RenderRegistry(Scene&) {}

    static RenderRegistry& Of(Scene& scene) { return scene.GetModule<RenderRegistry>(); }

    std::vector<MeshRenderer*> meshRenderers;
    std::vector<TextMesh*> textMeshes;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        for (T* t : list)
            if (t == item) return;
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                // Keep the order: it decides draw order among equals and which light is "main".
                list.erase(list.begin() + static_cast<long>(i));
                return;
            }
    }
};

} // namespace Engine
