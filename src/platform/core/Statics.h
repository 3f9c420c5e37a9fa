// Statics: the game keeps a few process-wide statics (event hubs, Instance singletons, the
// touch reader). Each registers a reset here; tests call ResetAll between cases.
#pragma once

#include <functional>

#ifndef TR_CONCAT
#define TR_CONCAT_INNER(a, b) a##b
#define TR_CONCAT(a, b) TR_CONCAT_INNER(a, b)
#endif

namespace Engine {

class Statics {
public:
    static void AddReset(std::function<void()> reset);
    static void ResetAll();
};

// At namespace scope in a .cpp: TR_STATIC_RESET([] { SomeHub::Clear(); });
#define TR_STATIC_RESET(fn)                                                                                  \
    static const bool TR_CONCAT(tr_reset_, __LINE__) = (::Engine::Statics::AddReset(fn), true);

} // namespace Engine
