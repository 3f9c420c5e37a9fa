// Ref: a handle to a scene object or a component that reads as empty once its target is
// destroyed. Code never holds owning raw pointers to scene things; it holds Refs.
//
// Every Object owns a small shared lifetime token; a Ref shares the token and reads the target
// through it. Destruction clears the token, so every Ref to that target turns empty at once.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Engine {

class Object;

struct LifetimeToken {
    Object* object = nullptr;
};

// Base of everything that lives in a scene and can be referred to: scene objects and components.
class Object {
public:
    Object() : _token(std::make_shared<LifetimeToken>(LifetimeToken{this})) {}
    virtual ~Object() { _token->object = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifetimeToken>& Token() const { return _token; }
    // True once destruction was requested (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    bool _destroyRequested = false;
    friend class Scene;

private:
    std::shared_ptr<LifetimeToken> _token;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) _token = static_cast<const Object*>(target)->Token();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : _token(other.RawToken()) {}

    T* Get() const { return _token && _token->object ? static_cast<T*>(_token->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    void Reset() { _token.reset(); }

    // Same target (two empty refs are equal).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(RawObject()) == static_cast<const void*>(other.RawObject());
    }
    bool operator==(std::nullptr_t) const { return IsEmpty(); }

    const std::shared_ptr<LifetimeToken>& RawToken() const { return _token; }
    Object* RawObject() const { return _token ? _token->object : nullptr; }

    // A ref to the same target as a derived type; empty when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(RawObject()));
    }

private:
    std::shared_ptr<LifetimeToken> _token;
};

} // namespace Engine
