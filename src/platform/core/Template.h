// Template: a prepared object tree, loaded from a content file, that is cloned into the scene
// (the runner, stages, cups, the finish, whole scene files). Its objects have no scene and its
// components are never created; only clones live.
//
// File format: {"objects": [ OBJECT, ... ]} where OBJECT is
//   {"name": "Runner", "active": true, "layer": "Player",
//    "position": [x, y, z], "rotation": [pitch, yaw, roll] (degrees) or [x, y, z, w], "scale": [x, y, z] or
//    s, "components": [{"type": "PathFollower", "enabled": true, "fields": {...}}], "children": [ OBJECT, ...
//    ]}
// An OBJECT may instead start from another template: {"template": "Cups/Cup", "name": ..., "position": ...,
//    "overrides": [{"path": "Glass", "component": "Cup", "fields": {...}}]} (path "" is its root).
// Reference fields hold a path of names from one of the file's roots: "Runner/Body/Hand", or
// {"path": "Runner/Body", "index": 1} for the second component of the field's type there.
#pragma once

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Template {
public:
    explicit Template(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    SceneObject* Root() const { return _roots.empty() ? nullptr : _roots.front().get(); }

    // Builds a template; problems are logged and counted in ctx.errors, and loading goes on.
    static std::shared_ptr<Template> FromJson(const Json& document, const std::string& path,
                                              LoadContext& ctx);
    // Builds a template from a tree made in code (tests, generated content).
    static std::shared_ptr<Template> FromObjects(std::string path,
                                                 std::vector<std::unique_ptr<SceneObject>> roots);

    Json ToJson() const;

private:
    std::string _path;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

// Deep copies of object trees: objects, transforms, components and their reflected fields.
// References to objects inside the copied trees point into the copies; others stay.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& source);
std::vector<std::unique_ptr<SceneObject>> CloneTrees(const std::vector<const SceneObject*>& sources);

Json ObjectToJson(const SceneObject& object, const SaveContext& ctx);

} // namespace Engine
