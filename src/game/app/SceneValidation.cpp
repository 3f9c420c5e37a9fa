/*
 * Loads the main scene and checks what shows only once its objects and the assets they point to
 * are together. ValidateGameScene hands each root object to three checks, which return nothing and
 * report through Log::Error alone. The verdict comes from a log sink that counts error lines while
 * it is registered, so an error logged by the loading itself fails the validation too.
 */
#include "game/app/SceneValidation.h"

#include "game/economy/CurrencyManager.h"
#include "game/results/RewardMultiplier.h"
#include "game/services/SettingsPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/services/AppInfo.h"

#include <filesystem>

namespace Game {

using Engine::Log;

namespace {

constexpr const char* kScene = "Scenes/Main";
const std::string kFile = std::string("content/") + kScene;

template <class T>
std::vector<T*> Find(Engine::SceneObject& root) {
    std::vector<T*> found;
    root.GetComponentsInChildren(found, true);
    return found;
}

void CheckCurrencies(Engine::SceneObject& root) {
    for (CurrencyManager* manager : Find<CurrencyManager>(root)) {
        const std::string where =
            kFile + ": " + manager->GetObject().Path() + ": CurrencyManager.currencyData";
        if (!manager->currencyData) {
            Log::Error(where + " is not set; no currency has a counter");
            continue;
        }
        // Walks the enum's name table, so a currency added there is checked without a change here,
        // and each missing one gets its own line.
        for (const auto& entry : Engine::EnumNames<CurrencyType>())
            if (!manager->currencyData->count(static_cast<CurrencyType>(entry.value)))
                Log::Error(where + " (content/" + manager->currencyData.path + ") has no entry for " +
                           entry.name);
    }
}

void CheckMultipliers(Engine::SceneObject& root) {
    for (RewardMultiplier* dial : Find<RewardMultiplier>(root)) {
        const std::string where =
            kFile + ": " + dial->GetObject().Path() + ": RewardMultiplier.rewardMultipliers";
        // At most one message per dial: 4 entries with 6 labels report only the missing slots,
        // while 5 entries with 6 labels report the labels.
        if (dial->rewardMultipliers.size() < 5)
            Log::Error(where + " has " + std::to_string(dial->rewardMultipliers.size()) +
                       " entries; the dial's five slots need five");
        else if (dial->items.size() > dial->rewardMultipliers.size())
            Log::Error(where + " has fewer entries than the dial has slot labels");
    }
}

void CheckPrivacyPage(Engine::SceneObject& root) {
    for (SettingsPanel* panel : Find<SettingsPanel>(root)) {
        if (!panel->settingsData) continue; // its loading has reported it
        const std::string url = panel->settingsData->privacyPolicyUrl;
        const std::string where = "content/" + panel->settingsData.path + ": privacyPolicyUrl";
        if (Engine::AppInfo::IsWebAddress(url)) continue;
        if (!Engine::AppInfo::IsOwnPage(url)) {
            Log::Error(where + ": \"" + url +
                       "\" is neither an http:// or https:// address nor a page of the game's own site");
            continue;
        }
        // The page is looked up next to the content folder: a root of "game/content" and a url of
        // "privacy.html" give "game/privacy.html". With the error code, a failing lookup counts as
        // a missing file instead of throwing.
        std::error_code ec;
        const auto file = std::filesystem::path(Engine::Resources::ContentRoot()).parent_path() / url;
        if (!std::filesystem::is_regular_file(file, ec))
            Log::Error(where + ": the game's own page \"" + url + "\" is not beside the content folder");
    }
}

} // namespace

bool ValidateGameScene() {
    int errors = 0;
    // Registered before the load so that loading errors count. It holds a reference to the local
    // counter, so it has to be removed before this function returns.
    int sink = Log::AddSink([&errors](Log::Level level, std::string_view) {
        if (level == Log::Level::Error) ++errors;
    });
    auto scene = Engine::Resources::LoadTemplate(kScene);
    if (!scene || !scene->Root()) {
        Log::Error(kFile + ": the game's scene cannot be loaded; the game cannot start");
    } else {
        for (auto& root : scene->Roots()) {
            CheckCurrencies(*root);
            CheckMultipliers(*root);
            CheckPrivacyPage(*root);
        }
    }
    Log::RemoveSink(sink);
    return errors == 0;
}

} // namespace Game
