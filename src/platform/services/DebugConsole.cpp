/*
 * Turns option names into reads, writes and calls on a live object through its type's reflection
 * data. Each operation looks the name up, checks that the kind fits, and only then resolves the
 * object, so a bad name or kind is reported even when the object is gone. Text goes through
 * SetFromText, which parses it for the option's kind and hands a typed value to Set; Set converts
 * and checks it, writes it, and returns what Get reads back. A static list keeps the option sets
 * by title.
 */
#include "platform/services/DebugConsole.h"

#include "platform/core/Statics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Engine {

namespace {
// List() and Find() share this test, so a hidden field cannot be reached by typing its name
// either; Find() treats it as unknown.
bool ShownField(const FieldInfo& f) {
    return !(f.flags & Private) &&
           (f.kind == FieldKind::Bool || f.kind == FieldKind::Int || f.kind == FieldKind::Float);
}

DebugOptionSet::Kind FieldKindToKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return DebugOptionSet::Kind::Bool;
    case FieldKind::Int:
        return DebugOptionSet::Kind::Int;
    default:
        return DebugOptionSet::Kind::Float;
    }
}

std::string Quoted(std::string_view name) {
    std::string quoted = "\"";
    quoted += name;
    quoted += '"';
    return quoted;
}

struct Registered {
    std::string title;
    DebugOptionSet options;
};
std::vector<Registered>& Sets() {
    static std::vector<Registered> sets;
    return sets;
}
} // namespace

TR_STATIC_RESET([] { Sets().clear(); })

DebugOptionSet::DebugOptionSet(const TypeInfo& type, std::function<void*()> resolve)
    : _type(&type), _resolve(std::move(resolve)) {}

const char* DebugOptionSet::KindName(Kind kind) {
    switch (kind) {
    case Kind::Action:
        return "action";
    case Kind::Property:
        return "property";
    case Kind::Bool:
        return "bool";
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    }
    return "?";
}

std::vector<DebugOptionSet::Entry> DebugOptionSet::List() const {
    std::vector<Entry> out;
    for (const auto& p : _type->properties)
        out.push_back({p.name, Kind::Property});
    for (const auto& a : _type->actions)
        out.push_back({a.name, Kind::Action});
    for (const auto& f : _type->fields)
        if (ShownField(f)) out.push_back({f.name, FieldKindToKind(f.kind)});
    return out;
}

// The first match wins, in the order of List(): a field with the same name as a property is listed
// but answers as the property. The pointers lead into the type's own tables.
std::optional<DebugOptionSet::Found> DebugOptionSet::Find(std::string_view name) const {
    for (const auto& p : _type->properties)
        if (p.name == name) return Found{Kind::Property, nullptr, &p, nullptr};
    for (const auto& a : _type->actions)
        if (a.name == name) return Found{Kind::Action, &a, nullptr, nullptr};
    for (const auto& f : _type->fields)
        if (f.name == name && ShownField(f)) return Found{FieldKindToKind(f.kind), nullptr, nullptr, &f};
    return std::nullopt;
}

DebugOptionSet::Result DebugOptionSet::Error(std::string text) {
    return Result{false, std::move(text), std::nullopt};
}

DebugOptionSet::Result DebugOptionSet::Run(std::string_view name) {
    auto found = Find(name);
    if (!found) return Error("no option named " + Quoted(name));
    if (found->kind != Kind::Action)
        return Error(Quoted(name) + " is a " + std::string(KindName(found->kind)) + ", not an action");
    void* object = _resolve();
    if (!object) return Error("the options object is gone");
    found->action->invoke(object);
    return {};
}

DebugOptionSet::Result DebugOptionSet::Get(std::string_view name) const {
    auto found = Find(name);
    if (!found) return Error("no option named " + Quoted(name));
    if (found->kind == Kind::Action) return Error(Quoted(name) + " is an action and has no value");
    void* object = _resolve();
    if (!object) return Error("the options object is gone");
    if (found->property) return Result{true, "", Value(found->property->get(object))};
    Json j = found->field->Write(object, SaveContext{});
    switch (found->kind) {
    case Kind::Bool:
        return Result{true, "", Value(j.is_boolean() && j.get<bool>())};
    // Unsigned values are tested first, since one above the int64 range would wrap when read as
    // int64: 18446744073709551615 would come out as -1 and pass the clamp. With this test it shows
    // as 2147483647.
    case Kind::Int:
        // Wider integer fields are shown clamped to int.
        if (j.is_number_unsigned() &&
            j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return Result{true, "", Value(std::numeric_limits<int>::max())};
        return Result{
            true, "",
            Value(static_cast<int>(std::clamp<int64_t>(j.get<int64_t>(), std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max())))};
    default:
        return Result{true, "", Value(j.is_number() ? j.get<float>() : 0.0f)};
    }
}

// The value is first brought to the option's kind as JSON; the object is not touched until that
// and, for a property, the range check have succeeded.
DebugOptionSet::Result DebugOptionSet::Set(std::string_view name, Value value) {
    auto found = Find(name);
    if (!found) return Error("no option named " + Quoted(name));
    if (found->kind == Kind::Action) return Error(Quoted(name) + " is an action; run it instead");

    // Values of another kind are converted only where nothing is lost.
    Json j;
    switch (found->kind) {
    case Kind::Bool:
        // Only 0 and 1 count as flags; 2 is refused rather than taken as true, and so is a float.
        if (auto* b = std::get_if<bool>(&value))
            j = *b;
        else if (auto* i = std::get_if<int>(&value); i && (*i == 0 || *i == 1))
            j = *i == 1;
        else
            return Error(Quoted(name) + " takes true or false");
        break;
    case Kind::Property:
    case Kind::Int:
        // A float passes only when it is whole and its size is below 2^31, which keeps the cast to
        // int defined: 3.0 becomes 3, while 2.5 and NaN are refused. A bool is refused too.
        if (auto* i = std::get_if<int>(&value))
            j = *i;
        else if (auto* f = std::get_if<float>(&value);
                 f && std::isfinite(*f) && *f == std::floor(*f) && std::fabs(*f) < 2147483648.0f)
            j = static_cast<int>(*f);
        else
            return Error(Quoted(name) + " takes a whole number");
        break;
    case Kind::Float:
        if (auto* f = std::get_if<float>(&value))
            j = *f;
        else if (auto* i = std::get_if<int>(&value))
            j = static_cast<float>(*i);
        else
            return Error(Quoted(name) + " takes a number");
        // JSON has no NaN or infinity, so these are stopped before they reach the field.
        if (!std::isfinite(j.get<float>())) return Error(Quoted(name) + " takes a finite number");
        break;
    case Kind::Action:
        break;
    }

    void* object = _resolve();
    if (!object) return Error("the options object is gone");
    if (found->property) {
        const PropertyInfo& p = *found->property;
        const int v = j.get<int>();
        // Both ends are allowed, and a value outside is refused, not clamped: with a range of 1 to
        // 5, a 6 leaves the property as it was.
        if (v < p.min || v > p.max)
            return Error(Quoted(name) + " takes " + std::to_string(p.min) + " to " + std::to_string(p.max) +
                         ", not " + std::to_string(v));
        p.set(object, v);
        return Get(name);
    }
    // The context collects load errors, so a value is refused both when Read() returns false and
    // when it only records an error.
    LoadContext ctx("debug console");
    if (!found->field->Read(object, j, ctx) || ctx.errors > 0)
        return Error(Quoted(name) + " cannot take " + j.dump() + " (out of range)");
    return Get(name);
}

DebugOptionSet::Result DebugOptionSet::SetFromText(std::string_view name, std::string_view text) {
    auto found = Find(name);
    if (!found) return Error("no option named " + Quoted(name));
    std::string s(text);
    switch (found->kind) {
    case Kind::Action:
        return Error(Quoted(name) + " is an action; run it instead");
    case Kind::Bool:
        if (s == "true" || s == "1") return Set(name, Value(true));
        if (s == "false" || s == "0") return Set(name, Value(false));
        return Error(Quoted(name) + " takes true or false, not " + Quoted(text));
    case Kind::Property:
    case Kind::Int: {
        // strtoll reports overflow through errno but does not clear it on success, hence the
        // reset. The end test refuses trailing text such as "5x"; the empty test is needed because
        // "" also leaves end on the terminator.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno == ERANGE || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return Error(Quoted(name) + " takes a whole number, not " + Quoted(text));
        return Set(name, Value(static_cast<int>(v)));
    }
    case Kind::Float: {
        // The checks match those for integers, but strtof also reads "inf" and "nan", which the
        // finite test refuses.
        errno = 0;
        char* end = nullptr;
        float v = std::strtof(s.c_str(), &end);
        if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            return Error(Quoted(name) + " takes a number, not " + Quoted(text));
        return Set(name, Value(v));
    }
    }
    return Error("unknown option kind");
}

// A title already present gets the new options in place, so its position in Titles() stays the
// same.
void DebugConsole::Register(std::string title, DebugOptionSet options) {
    auto& sets = Sets();
    for (auto& set : sets)
        if (set.title == title) {
            set.options = std::move(options);
            return;
        }
    sets.push_back({std::move(title), std::move(options)});
}

void DebugConsole::Unregister(std::string_view title) {
    std::erase_if(Sets(), [&](const Registered& r) { return r.title == title; });
}

// The pointer leads into the list, so do not keep it across a Register() of a new title or an
// Unregister().
DebugOptionSet* DebugConsole::Find(std::string_view title) {
    for (auto& set : Sets())
        if (set.title == title) return &set.options;
    return nullptr;
}

std::vector<std::string> DebugConsole::Titles() {
    std::vector<std::string> out;
    for (const auto& set : Sets())
        out.push_back(set.title);
    return out;
}

} // namespace Engine
