// DebugConsole: lists and drives the debug options of objects through their reflection: the
// actions and integer properties a type declares, plus its int, bool and float fields (fields
// flagged Private are hidden). Options are run and edited by name; every failure comes back as
// a clear error text, never a crash. The on-screen console is built on this.
//
// The console does not own the objects: an option set holds a weak pointer or a Ref, and reports
// "the options object is gone" once its object has been destroyed.
#pragma once

#include "platform/core/Reflection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

class DebugOptionSet {
public:
    enum class Kind { Action, Property, Bool, Int, Float };
    using Value = std::variant<bool, int, float>;

    struct Entry {
        std::string name;
        Kind kind;
        bool operator==(const Entry&) const = default;
    };

    struct Result {
        bool ok = true;
        std::string error;          // set when !ok
        std::optional<Value> value; // the value after Get or Set
        explicit operator bool() const { return ok; }
    };

    DebugOptionSet(const TypeInfo& type, std::function<void*()> resolve);
    template <class T>
    static DebugOptionSet Of(const std::shared_ptr<T>& object) {
        std::weak_ptr<T> weak = object;
        return DebugOptionSet(TypeOf<T>(), [weak]() -> void* { return weak.lock().get(); });
    }
    template <class T>
    static DebugOptionSet Of(Ref<T> component) {
        return DebugOptionSet(TypeOf<T>(), [component]() -> void* { return component.Get(); });
    }

    const TypeInfo& Type() const { return *_type; }
    // Properties, then actions, then fields, each in declaration order.
    std::vector<Entry> List() const;
    Result Run(std::string_view name);
    Result Get(std::string_view name) const;
    Result Set(std::string_view name, Value value);
    // Parses text for the option's kind ("5", "true"/"false"/"1"/"0", "0.5").
    Result SetFromText(std::string_view name, std::string_view text);

    static const char* KindName(Kind kind);

private:
    struct Found {
        Kind kind;
        const ActionInfo* action = nullptr;
        const PropertyInfo* property = nullptr;
        const FieldInfo* field = nullptr;
    };
    std::optional<Found> Find(std::string_view name) const;
    static Result Error(std::string text);

    const TypeInfo* _type;
    std::function<void*()> _resolve;
};

// The option sets the on-screen console shows, by title.
class DebugConsole {
public:
    static void Register(std::string title, DebugOptionSet options);
    static void Unregister(std::string_view title);
    // nullptr when no set has that title.
    static DebugOptionSet* Find(std::string_view title);
    static std::vector<std::string> Titles();
};

} // namespace Engine
