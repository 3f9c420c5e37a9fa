// Reflection: each component and data record declares its fields once, in a static
//   static void Reflect(Engine::TypeBuilder<T>& t) { t.Field("speed", &T::speed); ... }
// and that one declaration drives content loading, cloning (with reference remapping), the
// object save system and the debug console. Components and data assets are registered by name
// with TR_COMPONENT(T) / TR_DATA_ASSET(T) in their .cpp file.
//
// Supported field types: bool, integers, float, double, std::string, enums with TR_ENUM /
// TR_NESTED_ENUM names, Vec2/Vec3/Vec4/Quat/Color, std::vector of any supported type, nested
// records (types with a static Reflect), Ref<SceneObject>, Ref<SomeComponent>, AssetRef<T>.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/JsonText.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

#include <limits>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

using Json = nlohmann::json;
class SceneObject;
class DataAsset;

enum FieldFlags : uint32_t {
    NoFlags = 0,
    NotSaved = 1, // skipped by the object save system
    Private = 2,  // internal state kept on clone; not saved, not shown in the console
};

enum class FieldKind { Bool, Int, Float, String, Enum, Vector, List, Record, Reference, Asset, Other };

// "[i]", the location of a list element. Appended piece by piece: GCC 12 warns falsely about
// "[" + number at -O3.
inline std::string IndexName(size_t i) {
    std::string name = "[";
    name += std::to_string(i);
    name += ']';
    return name;
}

// Where loading is, for error messages: file, JSON location, field.
class LoadContext {
public:
    explicit LoadContext(std::string file = "") : file(std::move(file)) {}
    std::string file;
    std::vector<std::string> location;
    int errors = 0;
    // Resolves a reference path inside the file being loaded (set by the template loader).
    std::function<SceneObject*(std::string_view path)> resolvePath;
    // Reference fields are resolved once the whole file is built.
    std::vector<std::function<void()>> fixups;
    // When set, problems are gathered here ("location: message") instead of logged, for callers
    // that report a whole value in one line.
    std::vector<std::string>* collect = nullptr;

    std::string Where(std::string_view field = {}) const;
    void Error(std::string_view field, std::string_view message);
    void RunFixups();

    struct Scope {
        Scope(LoadContext& c, std::string part) : ctx(c) { ctx.location.push_back(std::move(part)); }
        ~Scope() { ctx.location.pop_back(); }
        LoadContext& ctx;
    };
};

// Source object -> clone, for remapping references while cloning a tree.
struct CloneMap {
    std::unordered_map<const Object*, Object*> map;
    Object* Find(const Object* source) const {
        auto it = map.find(source);
        return it == map.end() ? nullptr : it->second;
    }
};

struct SaveContext {
    const SceneObject* root = nullptr; // reference paths are written relative to this tree
};

// ---------------------------------------------------------------- enums

struct EnumEntry {
    const char* name;
    int value;
};
using EnumTable = std::vector<EnumEntry>;

#define TR_ENUM(E, ...)                                                                                      \
    inline const ::Engine::EnumTable& TrEnumTable(E*) {                                                      \
        static const ::Engine::EnumTable table = {__VA_ARGS__};                                              \
        return table;                                                                                        \
    }
#define TR_NESTED_ENUM(E, ...)                                                                               \
    friend inline const ::Engine::EnumTable& TrEnumTable(E*) {                                               \
        static const ::Engine::EnumTable table = {__VA_ARGS__};                                              \
        return table;                                                                                        \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    TrEnumTable(static_cast<E*>(nullptr));
};

template <NamedEnum E>
const EnumTable& EnumNames() {
    return TrEnumTable(static_cast<E*>(nullptr));
}
template <NamedEnum E>
std::string EnumToString(E value) {
    for (auto& e : EnumNames<E>())
        if (e.value == static_cast<int>(value)) return e.name;
    return std::to_string(static_cast<int>(value));
}

// ---------------------------------------------------------------- assets

// Loads an asset by path through the resource loader; declared here, defined in Resources.h.
template <class T>
std::shared_ptr<T> LoadAssetForField(const std::string& path, LoadContext& ctx);
// The same for an asset first used after its file was read: nothing, logged once, when it fails.
template <class T>
std::shared_ptr<T> LoadDeferredAsset(const std::string& path);
// Whether an asset can be looked for without loading it (its file is there); in Resources.h.
template <class T>
bool AssetExists(const std::string& path);
// Whether content reads leave their assets to be loaded on first use (see Resources).
bool AssetsLoadOnFirstUse();

// The asset an AssetRef holds, used as a shared pointer. Content reads leave it pending (a path)
// and the first use loads it, so a file read at start-up costs only the assets that are shown.
template <class T>
class LazyAsset {
public:
    LazyAsset() = default;
    LazyAsset(std::nullptr_t) {}
    LazyAsset(std::shared_ptr<T> value) : _value(std::move(value)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    LazyAsset(std::shared_ptr<U> value) : _value(std::move(value)) {}
    LazyAsset& operator=(std::shared_ptr<T> value) {
        _value = std::move(value);
        _pending.clear();
        return *this;
    }
    LazyAsset& operator=(std::nullptr_t) { return *this = std::shared_ptr<T>(); }

    // Loads `path` on first use instead of now.
    void Defer(std::string path) {
        _value.reset();
        _pending = std::move(path);
    }
    bool IsPending() const { return !_pending.empty(); }

    const std::shared_ptr<T>& Shared() const {
        if (!_pending.empty()) {
            std::string path = std::move(_pending);
            _pending.clear();
            _value = LoadDeferredAsset<T>(path);
        }
        return _value;
    }
    operator const std::shared_ptr<T>&() const { return Shared(); }
    T* get() const { return Shared().get(); }
    T* operator->() const { return Shared().get(); }
    T& operator*() const { return *Shared(); }
    explicit operator bool() const { return Shared() != nullptr; }
    void reset() { *this = nullptr; }

    friend bool operator==(const LazyAsset& a, const std::shared_ptr<T>& b) { return a.Shared() == b; }
    friend bool operator==(const LazyAsset& a, const LazyAsset& b) { return a.Shared() == b.Shared(); }
    friend bool operator==(const LazyAsset& a, std::nullptr_t) { return a.Shared() == nullptr; }

private:
    mutable std::shared_ptr<T> _value;
    mutable std::string _pending;
};

// A reference to an asset by its resource path ("Data/GameSettings").
template <class T>
struct AssetRef {
    std::string path;
    LazyAsset<T> asset;
    T* Get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    T& operator*() const { return *asset; }
    explicit operator bool() const { return asset != nullptr; }
};

// ---------------------------------------------------------------- type info

// One reflected field: its name, flags and kind, and the accessors that load, save, copy and
// remap it. The accessors are plain functions of the record's and the field's types, given this
// entry, which holds the member pointer; a field a class takes from a reflected base goes through
// the base's own entry after the cast to the base. (No callable object per field and accessor:
// thousands of those, each with its own virtual table and type name, were a fifth of the browser
// build's code.)
struct FieldInfo {
    std::string name;
    uint32_t flags = 0;
    FieldKind kind = FieldKind::Other;

    bool Read(void* object, const Json& value, LoadContext& ctx) const {
        return _read(*this, object, value, ctx);
    }
    Json Write(const void* object, const SaveContext& ctx) const { return _write(*this, object, ctx); }
    void Copy(const void* source, void* target) const { _copy(*this, source, target); }
    // Only fields that hold references have anything to remap.
    bool HasReferences() const { return _remap != nullptr; }
    void Remap(void* object, const CloneMap& map) const {
        if (_remap) _remap(*this, object, map);
    }

private:
    template <class T>
    friend class TypeBuilder;
    using ReadFn = bool (*)(const FieldInfo&, void*, const Json&, LoadContext&);
    using WriteFn = Json (*)(const FieldInfo&, const void*, const SaveContext&);
    using CopyFn = void (*)(const FieldInfo&, const void*, void*);
    using RemapFn = void (*)(const FieldInfo&, void*, const CloneMap&);
    ReadFn _read = nullptr;
    WriteFn _write = nullptr;
    CopyFn _copy = nullptr;
    RemapFn _remap = nullptr;
    // The member pointer, as bytes (a data member pointer is trivially copyable).
    alignas(std::max_align_t) unsigned char _member[sizeof(std::max_align_t)] = {};
    // A base class's field: that field's entry and the casts from the record to the base.
    std::shared_ptr<const FieldInfo> _base;
    void* (*_toBase)(void*) = nullptr;
    const void* (*_toConstBase)(const void*) = nullptr;

    template <class M>
    void SetMember(M member) {
        static_assert(sizeof(M) <= sizeof(_member) && std::is_trivially_copyable_v<M>);
        std::memcpy(_member, &member, sizeof member);
    }
    template <class M>
    M Member() const {
        M member;
        std::memcpy(&member, _member, sizeof member);
        return member;
    }
    static bool ReadBase(const FieldInfo& f, void* o, const Json& j, LoadContext& ctx) {
        return f._base->Read(f._toBase(o), j, ctx);
    }
    static Json WriteBase(const FieldInfo& f, const void* o, const SaveContext& ctx) {
        return f._base->Write(f._toConstBase(o), ctx);
    }
    static void CopyBase(const FieldInfo& f, const void* s, void* d) {
        f._base->Copy(f._toConstBase(s), f._toBase(d));
    }
    static void RemapBase(const FieldInfo& f, void* o, const CloneMap& map) {
        f._base->Remap(f._toBase(o), map);
    }
};

struct ActionInfo {
    std::string name;
    std::function<void(void* object)> invoke;
};

struct PropertyInfo {
    std::string name;
    std::function<int(void* object)> get;
    std::function<void(void* object, int value)> set;
    // The values the setter takes; others are refused before it is called.
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
};

struct TypeInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;
    std::vector<PropertyInfo> properties;
    // For components and data assets: make one, and turn a base pointer into the pointer the
    // field functions expect.
    // Hooks of types whose run-time form differs from their stored form.
    std::function<void(void* object)> afterLoad;
    std::function<void(void* object)> beforeSave;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<void*(Component*)> castComponent;
    std::function<std::shared_ptr<DataAsset>()> createAsset;
    std::function<void*(DataAsset*)> castAsset;

    const FieldInfo* FindField(std::string_view fieldName) const;
    // Reads a JSON object of fields; unknown names and bad values are reported and skipped.
    void ReadFields(void* object, const Json& fields, LoadContext& ctx) const;
    Json WriteFields(const void* object, const SaveContext& ctx = {}) const;
    void CopyFields(const void* source, void* target) const;
    void RemapFields(void* object, const CloneMap& map) const;
    bool HasReferences() const;
};

// ---------------------------------------------------------------- codecs

template <class T, class = void>
struct FieldCodec; // specialised below for each supported type

std::string JsonTypeName(const Json& value);

// The one checked read of a typed value from content outside a reflected type: the member `key`
// of `object` into `out`, through the same codecs as fields. Absent (or `object` not an object):
// false, nothing said. Present but unusable: false, `out` unchanged, and one error line naming
// the file, the field and the value.
template <class T>
bool ReadMember(const Json& object, std::string_view key, T& out, LoadContext& ctx) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end()) return false;
    T value = out;
    std::string error;
    if (!FieldCodec<T>::Read(*it, value, ctx, error)) {
        ctx.Error(key, error.empty() ? "unusable value " + JsonText::Excerpt(*it) : error);
        return false;
    }
    out = std::move(value);
    return true;
}

template <class T>
const TypeInfo& TypeOf();

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, T& out, LoadContext&, std::string& error) {
        if (j.is_boolean()) return out = j.get<bool>(), true;
        if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
            return out = j.get<int64_t>() == 1, true;
        error = "expected a boolean, got " + JsonTypeName(j);
        return false;
    }
    static Json Write(const T& v, const SaveContext&) { return v; }
    static void Remap(T&, const CloneMap&) {}
};

// Whole numbers of JSON (signed, unsigned beyond the signed range, or floats with no fraction)
// that fit T; anything else is refused with a message naming the value.
template <class T>
bool ReadWholeNumber(const Json& j, T& out, std::string& error) {
    using Limits = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(Limits::max())) {
            error = "integer " + std::to_string(v) + " out of range";
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < static_cast<int64_t>(Limits::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max()))) {
            error = "integer " + std::to_string(v) + " out of range";
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Compared as doubles first: converting a double beyond T's range is undefined.
        // (T's largest value plus one is a power of two, which a double holds exactly.)
        if (d == std::trunc(d) && d >= static_cast<double>(Limits::min()) &&
            d < static_cast<double>(Limits::max()) + 1.0)
            return out = static_cast<T>(d), true;
        if (d == std::trunc(d)) {
            error = "integer " + JsonText::Excerpt(j) + " out of range";
            return false;
        }
    }
    error = "expected an integer, got " + JsonTypeName(j);
    return false;
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, T& out, LoadContext&, std::string& error) {
        return ReadWholeNumber(j, out, error);
    }
    static Json Write(const T& v, const SaveContext&) { return v; }
    static void Remap(T&, const CloneMap&) {}
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, T& out, LoadContext&, std::string& error) {
        if (!j.is_number()) {
            error = "expected a number, got " + JsonTypeName(j);
            return false;
        }
        double d = j.get<double>();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            error = "number " + JsonText::Excerpt(j) + " out of range";
            return false;
        }
        out = static_cast<T>(d);
        return true;
    }
    static Json Write(const T& v, const SaveContext&) { return v; }
    static void Remap(T&, const CloneMap&) {}
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, std::string& out, LoadContext&, std::string& error) {
        if (j.is_string()) return out = j.get<std::string>(), true;
        error = "expected a string, got " + JsonTypeName(j);
        return false;
    }
    static Json Write(const std::string& v, const SaveContext&) { return v; }
    static void Remap(std::string&, const CloneMap&) {}
};

template <NamedEnum E>
struct FieldCodec<E> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, E& out, LoadContext&, std::string& error) {
        const auto& table = EnumNames<E>();
        if (j.is_string()) {
            auto s = j.get<std::string>();
            for (auto& e : table)
                if (s == e.name) return out = static_cast<E>(e.value), true;
            error = "unknown enum name \"" + s + "\"";
            return false;
        }
        if (j.is_number_integer()) {
            // Numbers are accepted as stored; enums may hold values beyond their names.
            int v = 0;
            if (!ReadWholeNumber(j, v, error)) return false;
            out = static_cast<E>(v);
            return true;
        }
        error = "expected an enum name or number, got " + JsonTypeName(j);
        return false;
    }
    static Json Write(const E& v, const SaveContext&) {
        for (auto& e : EnumNames<E>())
            if (e.value == static_cast<int>(v)) return e.name;
        return static_cast<int>(v);
    }
    static void Remap(E&, const CloneMap&) {}
};

// Vectors are JSON arrays; colours also accept "#rrggbb" and "#rrggbbaa"; quaternions accept
// three Euler angles in degrees or four components x, y, z, w.
bool ReadFloats(const Json& j, float* out, int n, std::string& error);
bool ReadColor(const Json& j, Color& out, std::string& error);
bool ReadQuat(const Json& j, Quat& out, std::string& error);

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static constexpr FieldKind kind = FieldKind::Vector;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, V& out, LoadContext&, std::string& error) {
        V tmp;
        if (N == 4 && j.is_string()) {
            Color c;
            if (!ReadColor(j, c, error)) return false;
            for (int i = 0; i < N; ++i)
                tmp[i] = c[i];
            return out = tmp, true;
        }
        if (!ReadFloats(j, &tmp[0], N, error)) return false;
        return out = tmp, true;
    }
    static Json Write(const V& v, const SaveContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
    static void Remap(V&, const CloneMap&) {}
};

// Integer vectors are JSON arrays of integers.
template <int N>
struct FieldCodec<glm::vec<N, int, glm::defaultp>> {
    using V = glm::vec<N, int, glm::defaultp>;
    static constexpr FieldKind kind = FieldKind::Vector;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, V& out, LoadContext& ctx, std::string& error) {
        if (!j.is_array() || static_cast<int>(j.size()) != N) {
            error = "expected an array of " + std::to_string(N) + " integers, got " + JsonTypeName(j);
            return false;
        }
        V tmp;
        for (int i = 0; i < N; ++i)
            if (!FieldCodec<int>::Read(j[i], tmp[i], ctx, error)) {
                error = "at [" + std::to_string(i) + "]: " + error;
                return false;
            }
        return out = tmp, true;
    }
    static Json Write(const V& v, const SaveContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
    static void Remap(V&, const CloneMap&) {}
};

template <>
struct FieldCodec<Quat> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, Quat& out, LoadContext&, std::string& error) {
        return ReadQuat(j, out, error);
    }
    static Json Write(const Quat& q, const SaveContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
    static void Remap(Quat&, const CloneMap&) {}
};

// No list in content or a save is anywhere near this long; a longer one is cut, so one number
// in a file cannot make the game allocate without bound.
inline constexpr size_t kMaxListLength = 10000;

template <class T>
struct FieldCodec<std::vector<T>> {
    using Inner = FieldCodec<T>;
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr bool hasRefs = Inner::hasRefs;
    static bool Read(const Json& j, std::vector<T>& out, LoadContext& ctx, std::string& error) {
        if (!j.is_array()) {
            error = "expected an array, got " + JsonTypeName(j);
            return false;
        }
        size_t count = j.size();
        if (count > kMaxListLength) {
            ctx.Error("", std::to_string(count) + " elements; only the first " +
                              std::to_string(kMaxListLength) + " are read");
            count = kMaxListLength;
        }
        out.clear();
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            LoadContext::Scope scope(ctx, IndexName(i));
            std::string itemError;
            bool ok;
            if constexpr (Inner::hasRefs) {
                // Reference fixups point into the element, so read it in place; `out` is not
                // resized again before they run.
                ok = Inner::Read(j[i], out[i], ctx, itemError);
            } else {
                T item{};
                ok = Inner::Read(j[i], item, ctx, itemError);
                if (ok) out[i] = std::move(item);
            }
            if (!ok && !itemError.empty()) ctx.Error("", itemError);
        }
        return true;
    }
    static Json Write(const std::vector<T>& v, const SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& item : v)
            a.push_back(Inner::Write(item, ctx));
        return a;
    }
    static void Remap(std::vector<T>& v, const CloneMap& map) {
        if constexpr (Inner::hasRefs)
            for (auto& item : v)
                Inner::Remap(item, map);
    }
};

template <class T>
concept HasReflect = requires(T* t) {
    T::Reflect;
};

// Nested records: a JSON object of their fields.
template <class T>
struct FieldCodec<T, std::enable_if_t<HasReflect<T> && !std::is_base_of_v<Object, T>>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr bool hasRefs = true; // decided at run time by the record's fields
    static bool Read(const Json& j, T& out, LoadContext& ctx, std::string& error) {
        if (!j.is_object()) {
            error = "expected an object, got " + JsonTypeName(j);
            return false;
        }
        TypeOf<T>().ReadFields(&out, j, ctx);
        return true;
    }
    static Json Write(const T& v, const SaveContext& ctx) { return TypeOf<T>().WriteFields(&v, ctx); }
    static void Remap(T& v, const CloneMap& map) { TypeOf<T>().RemapFields(&v, map); }
};

void LogReferenceError(LoadContext& ctx, const std::string& where, const std::string& err);

// References: a path inside the file ("Root/Child/Hand"), null for none.
SceneObject* ResolveReferencePath(const Json& j, LoadContext& ctx, std::string& error);
Json WriteReferencePath(const Object* target, const SaveContext& ctx);

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::Reference;
    static constexpr bool hasRefs = true;
    static bool Read(const Json& j, Ref<T>& out, LoadContext& ctx, std::string& error) {
        if (j.is_null()) return out.Reset(), true;
        if (!j.is_string() && !j.is_object()) {
            error = "expected a reference path, got " + JsonTypeName(j);
            return false;
        }
        if (auto index = j.is_object() ? j.find("index") : j.end();
            index != j.end() && !index->is_number_unsigned()) {
            error = "index: expected a component index, got " + JsonTypeName(*index);
            return false;
        }
        // Resolved after the whole file is built; `out` lives in a heap object that stays put.
        Ref<T>* target = &out;
        std::string where = ctx.Where();
        ctx.fixups.push_back([target, j, &ctx, where]() {
            std::string err;
            SceneObject* o = ResolveReferencePath(j, ctx, err);
            if (!o) {
                Log_ReferenceError(ctx, where, err);
                return;
            }
            if constexpr (std::is_same_v<T, SceneObject>) {
                *target = Ref<T>(o);
            } else {
                T* c = FindComponentOn<T>(*o, j);
                if (!c) {
                    Log_ReferenceError(ctx, where,
                                       "object '" + o->Path() + "' has no component of the field's type");
                    return;
                }
                *target = Ref<T>(c);
            }
        });
        return true;
    }
    static Json Write(const Ref<T>& v, const SaveContext& ctx) {
        return WriteReferencePath(v.RawObject(), ctx);
    }
    static void Remap(Ref<T>& v, const CloneMap& map) {
        if (Object* clone = map.Find(v.RawObject())) v = Ref<T>(static_cast<T*>(clone));
    }

    // {"path": "A/B", "index": 1} picks the second component of the type on A/B.
    template <class C>
    static C* FindComponentOn(SceneObject& o, const Json& j) {
        size_t index = 0;
        if (auto it = j.is_object() ? j.find("index") : j.end(); it != j.end() && it->is_number_unsigned())
            index = it->get<size_t>();
        std::vector<C*> found;
        o.GetComponents(found);
        return index < found.size() ? found[index] : nullptr;
    }
    static void Log_ReferenceError(LoadContext& ctx, const std::string& where, const std::string& err) {
        LogReferenceError(ctx, where, err);
    }
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, AssetRef<T>& out, LoadContext& ctx, std::string& error) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        if (!j.is_string()) {
            error = "expected an asset path, got " + JsonTypeName(j);
            return false;
        }
        out.path = j.get<std::string>();
        if (AssetsLoadOnFirstUse() && AssetExists<T>(out.path)) {
            out.asset.Defer(out.path);
            return true;
        }
        out.asset = LoadAssetForField<T>(out.path, ctx);
        if (!out.asset) {
            error = "cannot load asset \"" + out.path + "\"";
            return false;
        }
        return true;
    }
    static Json Write(const AssetRef<T>& v, const SaveContext&) {
        return v.path.empty() ? Json(nullptr) : Json(v.path);
    }
    static void Remap(AssetRef<T>&, const CloneMap&) {}
};

// ---------------------------------------------------------------- builder

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    template <class F, class Owner>
    TypeBuilder& Field(const char* name, F Owner::*member, uint32_t flags = NoFlags) {
        static_assert(std::is_base_of_v<Owner, T>, "the member must belong to the reflected type");
        using Codec = FieldCodec<F>;
        using Pointer = F Owner::*;
        FieldInfo f;
        f.name = name;
        f.flags = flags;
        f.kind = Codec::kind;
        f.SetMember(member);
        f._read = [](const FieldInfo& self, void* o, const Json& j, LoadContext& ctx) {
            F& field = static_cast<T*>(o)->*self.Member<Pointer>();
            std::string error;
            bool ok;
            if constexpr (Codec::hasRefs) {
                // Reference fixups point at the member itself, so those are read in place.
                ok = Codec::Read(j, field, ctx, error);
            } else {
                // Others keep their default when the value is bad.
                F tmp = field;
                ok = Codec::Read(j, tmp, ctx, error);
                if (ok) field = std::move(tmp);
            }
            if (!ok && !error.empty()) ctx.Error("", error);
            return ok;
        };
        f._write = [](const FieldInfo& self, const void* o, const SaveContext& ctx) {
            return Codec::Write(static_cast<const T*>(o)->*self.Member<Pointer>(), ctx);
        };
        f._copy = [](const FieldInfo& self, const void* s, void* d) {
            Pointer m = self.Member<Pointer>();
            static_cast<T*>(d)->*m = static_cast<const T*>(s)->*m;
        };
        if constexpr (Codec::hasRefs)
            f._remap = [](const FieldInfo& self, void* o, const CloneMap& map) {
                Codec::Remap(static_cast<T*>(o)->*self.Member<Pointer>(), map);
            };
        _info.fields.push_back(std::move(f));
        return *this;
    }

    // Includes the fields, actions and properties of a reflected base class.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeOf<B>();
        for (const FieldInfo& bf : base.fields) {
            FieldInfo f;
            f.name = bf.name;
            f.flags = bf.flags;
            f.kind = bf.kind;
            f._base = std::make_shared<const FieldInfo>(bf);
            f._toBase = [](void* o) -> void* { return static_cast<B*>(static_cast<T*>(o)); };
            f._toConstBase = [](const void* o) -> const void* {
                return static_cast<const B*>(static_cast<const T*>(o));
            };
            f._read = &FieldInfo::ReadBase;
            f._write = &FieldInfo::WriteBase;
            f._copy = &FieldInfo::CopyBase;
            if (bf.HasReferences()) f._remap = &FieldInfo::RemapBase;
            _info.fields.push_back(std::move(f));
        }
        for (const ActionInfo& ba : base.actions)
            _info.actions.push_back(
                {ba.name, [i = ba.invoke](void* o) { i(static_cast<B*>(static_cast<T*>(o))); }});
        for (const PropertyInfo& bp : base.properties)
            _info.properties.push_back(
                {bp.name, [g = bp.get](void* o) { return g(static_cast<B*>(static_cast<T*>(o))); },
                 [s = bp.set](void* o, int v) { s(static_cast<B*>(static_cast<T*>(o)), v); }, bp.min,
                 bp.max});
        return *this;
    }

    // A method without arguments that the debug console can run.
    TypeBuilder& Action(const char* name, void (T::*method)()) {
        _info.actions.push_back({name, [method](void* o) { (static_cast<T*>(o)->*method)(); }});
        return *this;
    }
    TypeBuilder& Action(const char* name, std::function<void(T&)> fn) {
        _info.actions.push_back({name, [fn](void* o) { fn(*static_cast<T*>(o)); }});
        return *this;
    }

    // Called after the fields were read from content (rebuild run-time state from stored lists).
    // (A callable, not a member pointer: a base-class member pointer called through a derived
    // pointer trips the sanitizer's type check under multiple inheritance.)
    TypeBuilder& AfterLoad(std::function<void(T&)> hook) {
        _info.afterLoad = [hook](void* o) { hook(*static_cast<T*>(o)); };
        return *this;
    }
    // Called before the fields are written out (refresh stored lists from run-time state).
    TypeBuilder& BeforeSave(std::function<void(T&)> hook) {
        _info.beforeSave = [hook](void* o) { hook(*static_cast<T*>(o)); };
        return *this;
    }

    // An integer property that the debug console can read and edit, taking min to max.
    TypeBuilder& Property(const char* name, std::function<int(T&)> get, std::function<void(T&, int)> set,
                          int min = std::numeric_limits<int>::min(),
                          int max = std::numeric_limits<int>::max()) {
        _info.properties.push_back({name, [get](void* o) { return get(*static_cast<T*>(o)); },
                                    [set](void* o, int v) { set(*static_cast<T*>(o), v); }, min, max});
        return *this;
    }

private:
    TypeInfo& _info;
};

// Types registered by name (components, data assets) are described when first asked for, by
// name, by type or through TypeOf, not as the program starts: the start runs no Reflect.
class TypeRegistry {
public:
    // `describe` gives the type's description (made on its first call); `finish` gives it the
    // registered name and what creates and casts instances.
    using Describe = TypeInfo& (*)();
    using Finish = void (*)(TypeInfo& info, const std::string& name);
    static void Add(const std::string& name, std::type_index type, Describe describe, Finish finish,
                    bool described);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
    // Called as a description is made: a registered type gets its name and hooks.
    static void Described(std::type_index type, TypeInfo& info);
};

namespace Detail {
// Whether T's description was made (before a registration that comes later in the start).
template <class T>
bool& IsDescribed() {
    static bool described = false;
    return described;
}

template <class T>
TypeInfo& MutableTypeOf() {
    static TypeInfo* info = [] {
        auto* i = new TypeInfo();
        i->name = typeid(T).name();
        TypeBuilder<T> builder(*i);
        T::Reflect(builder);
        IsDescribed<T>() = true;
        TypeRegistry::Described(std::type_index(typeid(T)), *i);
        return i;
    }();
    return *info;
}
} // namespace Detail

template <class T>
const TypeInfo& TypeOf() {
    return Detail::MutableTypeOf<T>();
}

// ---------------------------------------------------------------- registry

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        TypeRegistry::Add(name, std::type_index(typeid(T)), &Detail::MutableTypeOf<T>, &Finish,
                          Detail::IsDescribed<T>());
    }
    static void Finish(TypeInfo& info, const std::string& name) {
        info.name = name;
        info.createComponent = [] {
            auto c = std::make_unique<T>();
            c->SetFrameHooks(Component::FrameHooksOf<T>());
            return std::unique_ptr<Component>(std::move(c));
        };
        info.castComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    }
};

template <class T>
struct DataAssetRegistrar {
    explicit DataAssetRegistrar(const char* name) {
        TypeRegistry::Add(name, std::type_index(typeid(T)), &Detail::MutableTypeOf<T>, &Finish,
                          Detail::IsDescribed<T>());
    }
    static void Finish(TypeInfo& info, const std::string& name) {
        info.name = name;
        info.createAsset = [] { return std::shared_ptr<DataAsset>(std::make_shared<T>()); };
        info.castAsset = [](DataAsset* a) -> void* { return static_cast<T*>(a); };
    }
};

#ifndef TR_CONCAT
#define TR_CONCAT_INNER(a, b) a##b
#define TR_CONCAT(a, b) TR_CONCAT_INNER(a, b)
#endif
// In the component's .cpp, at namespace scope: TR_COMPONENT(Game::GameManager, "GameManager")
#define TR_COMPONENT(T, NAME) static ::Engine::ComponentRegistrar<T> TR_CONCAT(tr_component_, __LINE__){NAME};
#define TR_DATA_ASSET(T, NAME) static ::Engine::DataAssetRegistrar<T> TR_CONCAT(tr_asset_, __LINE__){NAME};

} // namespace Engine

// Asset fields load through the resource loader; its definitions complete LoadAssetForField.
#include "platform/core/Resources.h"
