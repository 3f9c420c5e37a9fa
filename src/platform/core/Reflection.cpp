/*
 * Turns JSON into the fields of reflected types and back, and keeps the table of types registered
 * by name. Reading walks a record's JSON keys, hands each value to the matching field's codec and
 * reports problems through the LoadContext, whose location stack says where loading is. References
 * are only queued during that walk, so RunFixups has to come after the whole file is built. The
 * registry is one shared table in which a type's field list is made on first request.
 */
#include "platform/core/Reflection.h"

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <charconv>
#include <map>

namespace Engine {

// ---------------------------------------------------------------- load context

std::string LoadContext::Where(std::string_view field) const {
    // A dot goes before a part unless it is first or starts with a bracket, so "items", "[2]",
    // "speed" gives "items[2].speed".
    std::string where;
    for (const auto& part : location) {
        if (!where.empty() && part.front() != '[' && part.front() != '(') where += '.';
        where += part;
    }
    if (!field.empty()) {
        if (!where.empty()) where += '.';
        where += field;
    }
    return where;
}

void LoadContext::Error(std::string_view field, std::string_view message) {
    // Counted even when the message is collected, so `errors` reflects every problem whichever way
    // it is reported.
    ++errors;
    std::string where = Where(field);
    if (collect) {
        collect->push_back((where.empty() ? "" : where + ": ") + std::string(message));
        return;
    }
    Log::Error(file + (where.empty() ? "" : ": " + where) + ": " + std::string(message));
}

void LoadContext::RunFixups() {
    // Moved out first, so a fixup that queues another one cannot disturb this loop; the new one
    // waits for the next call.
    auto pending = std::move(fixups);
    fixups.clear();
    for (auto& fixup : pending)
        fixup();
}

// Takes `where` ready-made because fixups run after the Scopes have unwound, when ctx.location no
// longer describes the field.
void LogReferenceError(LoadContext& ctx, const std::string& where, const std::string& err) {
    ++ctx.errors;
    if (ctx.collect) {
        ctx.collect->push_back(where + ": " + err);
        return;
    }
    Log::Error(ctx.file + ": " + where + ": " + err);
}

std::string JsonTypeName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer " + value.dump();
    case Json::value_t::number_float:
        return "number " + value.dump();
    case Json::value_t::string:
        return "string " + JsonText::Excerpt(value);
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    default:
        return "value";
    }
}

// Writes into `out` as it goes, so a failure at [2] leaves the first two elements already changed.
// Callers that must keep the old value pass a temporary.
bool ReadFloats(const Json& j, float* out, int n, std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        error = "expected an array of " + std::to_string(n) + " numbers, got " + JsonTypeName(j);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            error = "expected a number at [" + std::to_string(i) + "], got " + JsonTypeName(j[i]);
            return false;
        }
        double d = j[i].get<double>();
        // Written as a negated <= so that NaN, which fails every comparison, is refused along with
        // values too large for a float.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
            error = "number " + j[i].dump() + " at [" + std::to_string(i) + "] out of range";
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ReadColor(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            unsigned long v = 0;
            auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
            // Parsing stops at the first non-hex character, so the end check is what refuses
            // "#12g456".
            if (ec != std::errc() || end != s.data() + s.size()) {
                error = "bad colour \"" + s + "\"";
                return false;
            }
            // Six digits get an opaque alpha appended, so both forms unpack alike: "#ff8000"
            // becomes 0xff8000ff, giving 1, 128/255, 0 and 1.
            if (s.size() == 7) v = (v << 8) | 0xff;
            out = Color(((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                        (v & 0xff) / 255.0f);
            return true;
        }
        error = "bad colour \"" + s + "\" (use #rrggbb or #rrggbbaa)";
        return false;
    }
    if (j.is_array() && j.size() == 3) {
        float f[3];
        if (!ReadFloats(j, f, 3, error)) return false;
        out = Color(f[0], f[1], f[2], 1.0f);
        return true;
    }
    return ReadFloats(j, &out[0], 4, error);
}

bool ReadQuat(const Json& j, Quat& out, std::string& error) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        if (!ReadFloats(j, &e[0], 3, error)) return false;
        out = EulerToQuat(e);
        return true;
    }
    float f[4];
    if (!ReadFloats(j, f, 4, error)) {
        error = "expected 3 Euler angles or 4 quaternion components, got " + JsonTypeName(j);
        return false;
    }
    // The JSON order is x, y, z, w but the constructor takes w first. Normalizing lets content
    // give components that are not exactly unit length.
    out = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    return true;
}

// Finds only the object; an "index" beside the path is applied by the Ref codec when it picks the
// component. Without a resolvePath callback every path counts as unresolved.
SceneObject* ResolveReferencePath(const Json& j, LoadContext& ctx, std::string& error) {
    std::string path;
    if (j.is_string())
        path = j.get<std::string>();
    else if (j.is_object() && j.contains("path") && j["path"].is_string())
        path = j["path"].get<std::string>();
    else {
        error = "bad reference " + JsonText::Excerpt(j);
        return nullptr;
    }
    SceneObject* o = ctx.resolvePath ? ctx.resolvePath(path) : nullptr;
    if (!o) error = "unresolved reference \"" + path + "\"";
    return o;
}

// The first component of its type is written as a plain path. The second gives {"path": "A/B",
// "index": 1}, since one component of the same exact type comes before it.
Json WriteReferencePath(const Object* target, const SaveContext& ctx) {
    if (!target) return nullptr;
    const SceneObject* object = dynamic_cast<const SceneObject*>(target);
    Json extra;
    if (!object) {
        const auto* component = dynamic_cast<const Component*>(target);
        if (!component) return nullptr;
        object = &component->GetObject();
        // Index among the components of the same type on that object.
        int index = 0;
        for (auto& c : object->Components()) {
            if (c.get() == component) break;
            const Component& other = *c;
            if (typeid(other) == typeid(*component)) ++index;
        }
        if (index > 0) extra["index"] = index;
    }
    (void)ctx;
    std::string path = object->Path();
    if (extra.is_null()) return path;
    extra["path"] = path;
    return extra;
}

// ---------------------------------------------------------------- type info

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

void TypeInfo::ReadFields(void* object, const Json& json, LoadContext& ctx) const {
    if (!json.is_object()) {
        ctx.Error("", "expected an object of fields, got " + JsonTypeName(json));
        return;
    }
    // Fields are read in the order of the JSON keys, not of their declaration, so one field's
    // reading must not depend on another's.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const FieldInfo* f = FindField(it.key());
        if (!f) {
            ctx.Error(it.key(), "unknown field of " + name);
            continue;
        }
        LoadContext::Scope scope(ctx, it.key());
        f->Read(object, it.value(), ctx);
    }
    // Runs even if some fields were refused, and before queued references are resolved, so a hook
    // cannot count on either.
    if (afterLoad) afterLoad(object);
}

// Writes every field whatever its flags; NotSaved and Private are not looked at here.
Json TypeInfo::WriteFields(const void* object, const SaveContext& ctx) const {
    // The hook only refreshes the stored form from the run-time form.
    if (beforeSave) beforeSave(const_cast<void*>(object));
    Json out = Json::object();
    for (const auto& f : fields)
        out[f.name] = f.Write(object, ctx);
    return out;
}

void TypeInfo::CopyFields(const void* source, void* target) const {
    for (const auto& f : fields)
        f.Copy(source, target);
}

// Follows CopyFields when cloning: references whose target is in the map move to the clone, others
// keep pointing where they did.
void TypeInfo::RemapFields(void* object, const CloneMap& map) const {
    for (const auto& f : fields)
        f.Remap(object, map);
}

// A nested record counts as holding references even if none of its own fields do, so true means
// "may have".
bool TypeInfo::HasReferences() const {
    for (const auto& f : fields)
        if (f.HasReferences()) return true;
    return false;
}

// ---------------------------------------------------------------- registry

namespace {
struct Entry {
    std::string name;
    TypeRegistry::Describe describe;
    TypeRegistry::Finish finish;
    TypeInfo* info = nullptr; // once described
};
struct Registry {
    std::map<std::string, Entry, std::less<>> byName;
    // Points into byName, whose nodes stay put as other types are added.
    std::unordered_map<std::type_index, Entry*> byType;
};
Registry& TheRegistry() {
    // Built on first use, because registrars in other .cpp files may call in before this file's
    // own statics exist.
    static Registry registry;
    return registry;
}
const TypeInfo* DescriptionOf(Entry& e) {
    if (!e.info) e.describe(); // gives e.info through TypeRegistry::Described
    return e.info;
}
} // namespace

void TypeRegistry::Add(const std::string& name, std::type_index type, Describe describe, Finish finish,
                       bool described) {
    auto& r = TheRegistry();
    Entry& e = r.byName[name];
    e = Entry{name, describe, finish, nullptr};
    // Must be set before Described runs, which finds the entry by type.
    r.byType[type] = &e;
    // Described before it was registered (asked for earlier in the start): finished now.
    if (described) Described(type, describe());
}

void TypeRegistry::Described(std::type_index type, TypeInfo& info) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    // Nested records are described too but never registered; they keep their typeid name and get
    // no create or cast hooks.
    if (it == r.byType.end()) return;
    it->second->info = &info;
    it->second->finish(info, it->second->name);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : DescriptionOf(it->second);
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : DescriptionOf(*it->second);
}

// Describes every registered type not yet asked for, so the first call runs their Reflect
// functions. The result is in name order.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (auto& [name, e] : TheRegistry().byName)
        all.push_back(DescriptionOf(e));
    return all;
}

const TypeInfo* Component::GetTypeInfo() const {
    // typeid of *this gives the most derived class, so a component whose own class is unregistered
    // gets null, even if its base is registered.
    return TypeRegistry::Find(std::type_index(typeid(*this)));
}

} // namespace Engine
