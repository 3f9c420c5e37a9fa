/*
 * Turns JSON into trees of scene objects, copies such trees, and writes them back to JSON. Reading
 * descends recursively, reports each problem to the LoadContext and carries on, so one bad entry
 * costs that entry and not the whole document. An object based on another template starts as a
 * clone of that template's first root and is then changed by its own keys. References are settled
 * last in both directions of work: loading runs the fixups once the roots are stored, and cloning
 * remaps fields once all the copies exist.
 */
#include "platform/core/Template.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Engine {

namespace {

// Uses the type's own cast because a void* carries no type, and a derived object's address may
// differ from that of its Component base.
void* CastComponent(const TypeInfo& info, Component* c) {
    return info.castComponent(c);
}

// A missing key leaves that part of the transform alone, so the same function serves new objects,
// template clones and overrides. Values are read into locals first, so a malformed one is reported
// and the old value stays.
void ReadTransform(SceneObject& o, const Json& j, LoadContext& ctx) {
    std::string error;
    if (j.contains("position")) {
        Vec3 p;
        if (ReadFloats(j["position"], &p[0], 3, error))
            o.SetLocalPosition(p);
        else
            ctx.Error("position", error);
    }
    if (j.contains("rotation")) {
        Quat q;
        if (ReadQuat(j["rotation"], q, error))
            o.SetLocalRotation(q);
        else
            ctx.Error("rotation", error);
    }
    if (j.contains("scale")) {
        const Json& s = j["scale"];
        Vec3 v;
        // A single number scales uniformly: 2 becomes (2, 2, 2).
        if (s.is_number())
            o.SetLocalScale(Vec3(s.get<float>()));
        else if (ReadFloats(s, &v[0], 3, error))
            o.SetLocalScale(v);
        else
            ctx.Error("scale", error);
    }
}

void ReadComponent(SceneObject& o, const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Error("", "a component needs a \"type\" name");
        return;
    }
    std::string type = j["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info || !info->createComponent) {
        ctx.Error("type", "unknown component type \"" + type + "\"");
        return;
    }
    std::unique_ptr<Component> c = info->createComponent();
    // Opened once the type is known, so errors from here on carry the type name in their location.
    LoadContext::Scope scope(ctx, "(" + type + ")");
    if (bool enabled = true; ReadMember(j, "enabled", enabled, ctx)) c->SetEnabled(enabled);
    if (j.contains("fields")) {
        LoadContext::Scope fields(ctx, "fields");
        info->ReadFields(CastComponent(*info, c.get()), j["fields"], ctx);
    }
    // Attached last, after its enabled flag and fields have been read; an entry rejected above
    // adds nothing to the object.
    o.AttachComponent(std::move(c));
}

// Applies the entries in array order, so a later entry wins over an earlier one for the same
// value. A bad entry is reported and skipped, and the rest still apply.
void ApplyOverrides(SceneObject& root, const Json& overrides, LoadContext& ctx) {
    if (!overrides.is_array()) {
        ctx.Error("overrides", "expected an array");
        return;
    }
    for (size_t i = 0; i < overrides.size(); ++i) {
        LoadContext::Scope scope(ctx, "overrides[" + std::to_string(i) + "]");
        const Json& o = overrides[i];
        if (!o.is_object()) {
            ctx.Error("", "expected an object, got " + JsonTypeName(o));
            continue;
        }
        std::string path, type;
        // A path that is present but unreadable skips the entry; falling through would leave it
        // empty and change the root instead.
        if (o.contains("path") && !ReadMember(o, "path", path, ctx)) continue;
        if (o.contains("component") && !ReadMember(o, "component", type, ctx)) continue;
        SceneObject* target = path.empty() ? &root : root.Find(path);
        if (!target) {
            ctx.Error("path", "no object \"" + path + "\" in the template");
            continue;
        }
        if (bool active = true; ReadMember(o, "active", active, ctx)) target->SetActive(active);
        ReadTransform(*target, o, ctx);
        // Active state and transform belong to the object and are already applied here, so an
        // entry without a component is finished, and one naming a missing component still keeps
        // those changes.
        if (type.empty()) continue;
        const TypeInfo* info = TypeRegistry::Find(type);
        Component* component = nullptr;
        for (auto& c : target->Components())
            if (c->GetTypeInfo() == info) component = c.get();
        // Both are tested because for an unknown type the loop compares against null, which could
        // match a component that has no type info.
        if (!info || !component) {
            ctx.Error("component", "no component \"" + type + "\" on \"" + path + "\"");
            continue;
        }
        if (o.contains("fields")) {
            LoadContext::Scope fields(ctx, "fields");
            info->ReadFields(CastComponent(*info, component), o["fields"], ctx);
        }
    }
}

// Builds one object and its subtree, or returns null when the object itself cannot be built;
// callers then leave it out and go on with its siblings.
std::unique_ptr<SceneObject> ReadObject(const Json& j, LoadContext& ctx, int depth) {
    if (!j.is_object()) {
        ctx.Error("", "expected an object, got " + JsonTypeName(j));
        return nullptr;
    }
    // Bounds the recursion. Roots are depth 0, so an object at depth 64 is still read and one at
    // 65 is refused.
    if (depth > 64) {
        ctx.Error("", "objects nested too deeply");
        return nullptr;
    }
    std::unique_ptr<SceneObject> o;
    if (j.contains("template")) {
        const Json& t = j["template"];
        std::shared_ptr<Template> source =
            t.is_string() ? Resources::LoadTemplate(t.get<std::string>()) : nullptr;
        if (!source || !source->Root()) {
            ctx.Error("template", "cannot load template " + JsonText::Excerpt(t));
            return nullptr;
        }
        // The loaded template is shared, so the keys below must change a copy of it. Further roots
        // of that template are not used.
        o = CloneTree(*source->Root());
    } else {
        o = std::make_unique<SceneObject>();
    }
    if (std::string name; ReadMember(j, "name", name, ctx)) o->SetName(name);
    if (bool active = true; ReadMember(j, "active", active, ctx)) o->SetActive(active);
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        // A value that is neither a string nor an integer becomes -1, so it fails the same 0 to 31
        // range check as a bad number.
        int layer = l.is_string()           ? Layers::NameToLayer(l.get<std::string>())
                    : l.is_number_integer() ? l.get<int>()
                                            : -1;
        if (layer < 0 || layer >= 32)
            ctx.Error("layer", "unknown layer " + JsonText::Excerpt(l));
        else
            o->SetLayer(layer);
    }
    ReadTransform(*o, j, ctx);
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array())
            ctx.Error("components", "expected an array");
        else
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope scope(ctx, "components[" + std::to_string(i) + "]");
                ReadComponent(*o, list[i], ctx);
            }
    }
    // Runs after the components and before the children: an override can reach a component listed
    // on this object, but its path cannot name a child added below.
    if (j.contains("overrides")) ApplyOverrides(*o, j["overrides"], ctx);
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array())
            ctx.Error("children", "expected an array");
        else
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope scope(ctx, "children[" + std::to_string(i) + "]");
                if (auto child = ReadObject(list[i], ctx, depth + 1)) o->AdoptChild(std::move(child));
            }
    }
    return o;
}

// ---------------------------------------------------------------- cloning

std::unique_ptr<SceneObject> CloneNode(const SceneObject& source, CloneMap& map,
                                       std::vector<std::pair<const TypeInfo*, Component*>>& clones) {
    // Objects and components already marked for destruction are not copied, so they get no entry
    // in the map. The map goes from source to copy, and clones collects the components whose
    // fields still need remapping.
    auto o = std::make_unique<SceneObject>(source.Name());
    o->SetLayer(source.Layer());
    o->SetLocalPose(source.LocalPosition(), source.LocalRotation());
    o->SetLocalScale(source.LocalScale());
    if (!source.ActiveSelf()) o->SetActive(false);
    map.map[&source] = o.get();
    for (auto& c : source.Components()) {
        if (c->IsDestroyRequested()) continue;
        const TypeInfo* info = c->GetTypeInfo();
        if (!info || !info->createComponent) {
            const Component& unknown = *c;
            Log::Error("Clone: component of unregistered type " + std::string(typeid(unknown).name()) +
                       " on '" + source.Path() + "' is left out");
            continue;
        }
        std::unique_ptr<Component> copy = info->createComponent();
        info->CopyFields(info->castComponent(c.get()), info->castComponent(copy.get()));
        copy->SetEnabled(c->IsEnabled());
        map.map[c.get()] = copy.get();
        // The raw pointer stays valid after the move below, since moving a unique_ptr transfers
        // ownership without relocating the component.
        clones.emplace_back(info, copy.get());
        o->AttachComponent(std::move(copy));
    }
    for (auto& child : source.Children()) {
        if (child->IsDestroyRequested()) continue;
        o->AdoptChild(CloneNode(*child, map, clones));
    }
    return o;
}

} // namespace

std::vector<std::unique_ptr<SceneObject>> CloneTrees(const std::vector<const SceneObject*>& sources) {
    CloneMap map;
    std::vector<std::pair<const TypeInfo*, Component*>> clones;
    std::vector<std::unique_ptr<SceneObject>> result;
    for (const SceneObject* s : sources)
        result.push_back(CloneNode(*s, map, clones));
    // A second pass, because a field may refer to an object copied later or to one in another
    // source tree; the map is complete only now.
    for (auto& [info, c] : clones)
        info->RemapFields(info->castComponent(c), map);
    return result;
}

std::unique_ptr<SceneObject> CloneTree(const SceneObject& source) {
    return std::move(CloneTrees({&source}).front());
}

// ---------------------------------------------------------------- template

std::shared_ptr<Template> Template::FromJson(const Json& document, const std::string& path,
                                             LoadContext& ctx) {
    auto result = std::make_shared<Template>(path);
    // Returns an empty template, not null, so Root() is null and an object that builds on it
    // reports that it cannot load.
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        ctx.Error("", "a template file needs an \"objects\" array");
        return result;
    }
    const Json& list = document["objects"];
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope scope(ctx, "objects[" + std::to_string(i) + "]");
        if (auto o = ReadObject(list[i], ctx, 0)) result->_roots.push_back(std::move(o));
    }
    Template* raw = result.get();
    // Resolves "Runner/Body/Hand" by splitting at the first slash: root "Runner", then
    // Find("Body/Hand") below it. A path without a slash gives the root itself. The first root
    // with a matching name decides the result.
    ctx.resolvePath = [raw](std::string_view refPath) -> SceneObject* {
        size_t slash = refPath.find('/');
        std::string_view rootName = refPath.substr(0, slash);
        for (auto& root : raw->_roots)
            if (root->Name() == rootName)
                return slash == std::string_view::npos ? root.get() : root->Find(refPath.substr(slash + 1));
        return nullptr;
    };
    // Must follow the loop above, since the resolver searches _roots and a reference may point to
    // a root that comes later in the file.
    ctx.RunFixups();
    // The resolver holds a plain pointer to this template, so it is removed before ctx can outlive
    // it.
    ctx.resolvePath = nullptr;
    return result;
}

std::shared_ptr<Template> Template::FromObjects(std::string path,
                                                std::vector<std::unique_ptr<SceneObject>> roots) {
    auto result = std::make_shared<Template>(std::move(path));
    result->_roots = std::move(roots);
    return result;
}

// Active state, layer and enabled are written only when they differ from active, layer 0 and
// enabled. Components without type info are left out, as there is no name to write for them.
Json ObjectToJson(const SceneObject& object, const SaveContext& ctx) {
    Json j;
    j["name"] = object.Name();
    if (!object.ActiveSelf()) j["active"] = false;
    if (object.Layer() != 0) j["layer"] = Layers::LayerToName(object.Layer());
    Vec3 p = object.LocalPosition();
    Quat q = object.LocalRotation();
    Vec3 s = object.LocalScale();
    j["position"] = Json::array({p.x, p.y, p.z});
    // Written as four numbers, the quaternion form of "rotation", so no conversion to degrees is
    // involved.
    j["rotation"] = Json::array({q.x, q.y, q.z, q.w});
    j["scale"] = Json::array({s.x, s.y, s.z});
    Json components = Json::array();
    for (auto& c : object.Components()) {
        const TypeInfo* info = c->GetTypeInfo();
        if (!info) continue;
        Json cj;
        cj["type"] = info->name;
        if (!c->IsEnabled()) cj["enabled"] = false;
        cj["fields"] = info->WriteFields(info->castComponent(c.get()), ctx);
        components.push_back(std::move(cj));
    }
    if (!components.empty()) j["components"] = std::move(components);
    Json children = Json::array();
    for (auto& child : object.Children())
        children.push_back(ObjectToJson(*child, ctx));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

Json Template::ToJson() const {
    Json list = Json::array();
    for (auto& root : _roots) {
        // Each root gets its own context, which its whole subtree shares.
        SaveContext ctx{root.get()};
        list.push_back(ObjectToJson(*root, ctx));
    }
    return Json{{"objects", list}};
}

} // namespace Engine
