/*
 * Owns the one installed preference store, creating an in-memory one on first use when none was
 * installed, and writes the shared error line for bad stored values.
 */
#include "platform/services/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/services/MemoryPreferenceStore.h"

namespace Engine {

namespace {
std::shared_ptr<PreferenceStore>& Installed() {
    static std::shared_ptr<PreferenceStore> store;
    return store;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

PreferenceStore& PreferenceStore::Current() {
    auto& store = Installed();
    if (!store) store = std::make_shared<MemoryPreferenceStore>();
    return *store;
}

void PreferenceStore::ReportBadValue(std::string_view key, std::string_view problem) const {
    // The copy is made before logging because its name goes into the message.
    std::string copy = KeepCopy();
    Log::Error(Describe() + ": \"" + std::string(key) + "\": " + std::string(problem) +
               (copy.empty() ? "" : " (the stored data is kept as " + copy + ")"));
}

// Releases the previous store, so references obtained earlier from Current() may dangle.
void PreferenceStore::Install(std::shared_ptr<PreferenceStore> store) {
    Installed() = std::move(store);
}

} // namespace Engine
