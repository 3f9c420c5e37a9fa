// Event: a multicast callback list.
//
// Listeners run in the order they subscribed; a listener added twice runs twice; Remove(key)
// takes away the most recent subscription with that key; raising takes a snapshot of the list,
// so listeners added or removed while it runs take effect from the next raise. The list is an
// immutable vector replaced as a whole on every change (atomically), so subscribing is safe from
// any thread and raising reads the list once.
//
// A listener is identified by a key: the subscribing object (`this`), or any address the caller
// keeps to unsubscribe later. Subscribe(fn) without a key returns an id to use as the key.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _list(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a listener under `key`.
    void Add(const void* key, Callback callback) {
        Entry entry{reinterpret_cast<uintptr_t>(key), std::move(callback)};
        Replace([&](List& list) { list.push_back(entry); });
    }
    // Adds a listener and returns a fresh key for Remove.
    uintptr_t Add(Callback callback) {
        static std::atomic<uintptr_t> next{1};
        // Odd numbers never collide with object addresses, which are aligned.
        uintptr_t key = (next.fetch_add(1) << 1) | 1u;
        Entry entry{key, std::move(callback)};
        Replace([&](List& list) { list.push_back(entry); });
        return key;
    }
    // Removes the most recent subscription with `key`; nothing when there is none.
    void Remove(const void* key) { Remove(reinterpret_cast<uintptr_t>(key)); }
    void Remove(uintptr_t key) {
        Replace([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (it->key == key) {
                    list.erase(std::next(it).base());
                    return;
                }
        });
    }
    void Clear() { std::atomic_store(&_list, std::make_shared<const List>()); }

    // Raises the event; does nothing when nobody listens.
    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = std::atomic_load(&_list);
        for (const Entry& entry : *snapshot)
            entry.callback(args...);
    }
    int Count() const { return static_cast<int>(std::atomic_load(&_list)->size()); }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        uintptr_t key;
        Callback callback;
    };
    using List = std::vector<Entry>;

    template <class F>
    void Replace(F&& change) {
        std::shared_ptr<const List> current = std::atomic_load(&_list);
        for (;;) {
            auto next = std::make_shared<List>(*current);
            change(*next);
            std::shared_ptr<const List> replacement = std::move(next);
            if (std::atomic_compare_exchange_weak(&_list, &current, replacement)) return;
        }
    }

    std::shared_ptr<const List> _list;
};

} // namespace Engine
