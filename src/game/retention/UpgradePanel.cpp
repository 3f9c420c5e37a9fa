/*
 * Sells upgrades through a lottery: it builds the tiles, takes the gold, moves a highlight between
 * tiles and hands the last one to the result panel. SelectUpgrade sets _lotteryPaid and starts the
 * routine built by Lottery; its Pick steps change _picked, and Settle clears the flag and grants
 * the level. _lotteryPaid and then _resultShown keep CanUpgrade false from the press until the
 * result closes. Refresh redraws the button, price and tiles from the save.
 */
#include "game/retention/UpgradePanel.h"

#include "game/economy/CurrencyManager.h"
#include "game/retention/UpgradeResultPanel.h"
#include "game/retention/UpgradeSaveData.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace Game {

using Engine::Routine;
using Engine::Wait;

void UpgradePanel::Reflect(Engine::TypeBuilder<UpgradePanel>& t) {
    t.Base<UIPanel>()
        .Field("upgradeButton", &UpgradePanel::upgradeButton)
        .Field("upgradeData", &UpgradePanel::upgradeData)
        .Field("parent", &UpgradePanel::parent)
        .Field("upgradeItemTemplate", &UpgradePanel::upgradeItemTemplate)
        .Field("upgradeResultPanel", &UpgradePanel::upgradeResultPanel)
        .Field("upgradeSaveData", &UpgradePanel::upgradeSaveData)
        .Field("priceText", &UpgradePanel::priceText);
}

void UpgradePanel::OnCreate() {
    if (upgradeButton) {
        upgradeButton->onClick.Add(this, [this] { SelectUpgrade(); });
        ExtensionMethod::PlayButtonClickSound(*upgradeButton);
    }
    if (upgradeResultPanel) {
        // HideStatic raises no event, so _resultShown stays false until the result panel really
        // opens.
        upgradeResultPanel->HideStatic();
        upgradeResultPanel->OnPanelStateChanged.Add(this, [this](bool shown) {
            _resultShown = shown;
            Refresh();
        });
    }
    // OnDestroy removes handlers only when this is set, that is, when OnCreate got as far as
    // adding them.
    _bound = true;
    CreateItems();
    Refresh();
}

void UpgradePanel::OnDestroy() {
    if (!_bound) return;
    if (upgradeButton) upgradeButton->onClick.Remove(this);
    if (upgradeResultPanel) upgradeResultPanel->OnPanelStateChanged.Remove(this);
}

void UpgradePanel::CreateItems() {
    if (!upgradeData) {
        Engine::Log::Error(GetObject().Path() + ": UpgradePanel.upgradeData names no upgrade data (\"" +
                           upgradeData.path + "\"); the panel has no tiles");
        return;
    }
    if (!upgradeItemTemplate) {
        Engine::Log::Error(GetObject().Path() + ": UpgradePanel.upgradeItemTemplate names no template (\"" +
                           upgradeItemTemplate.path + "\"); the panel has no tiles");
        return;
    }
    for (const UpgradeInfo* info : upgradeData->InOrder()) {
        Engine::Ref<Engine::SceneObject> tile = GetScene().Instantiate(*upgradeItemTemplate, parent.Get());
        UpgradeItem* item = tile ? tile->GetComponent<UpgradeItem>() : nullptr;
        if (!item) {
            Engine::Log::Error(GetObject().Path() + ": UpgradePanel.upgradeItemTemplate \"" +
                               upgradeItemTemplate.path + "\" has no UpgradeItem on its root");
            // The other tiles would come from the same template and fail the same way, so the loop
            // ends here. With no tiles CanUpgrade stays false and no gold can be taken.
            return;
        }
        item->SetItem(*info);
        item->HideFocus();
        _upgradeItems.emplace_back(item);
    }
}

void UpgradePanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    Refresh();
}

void UpgradePanel::OnUpdate() {
    // The gold changes under the page (coins landing, rewards): the button follows it.
    RefreshButton();
}

void UpgradePanel::RefreshButton() {
    const bool can = CanUpgrade();
    // This runs on every update, so the button is touched only when its state has to change.
    if (upgradeButton && upgradeButton->Interactable() != can) upgradeButton->SetInteractable(can);
}

UpgradeSaveData* UpgradePanel::Save() const {
    return upgradeSaveData ? upgradeSaveData.Get() : UpgradeSaveData::Current();
}

bool UpgradePanel::CanUpgrade() const {
    const UpgradeSaveData* save = Save();
    // Refusing an empty tile list here is what lets Pick index _upgradeItems without a check of
    // its own.
    if (_lotteryPaid || _resultShown || _upgradeItems.empty() || !save) return false;
    return CurrencyManager::HasCurrencyValue(CurrencyType::Gold, save->NextPrice());
}

void UpgradePanel::Refresh() {
    const UpgradeSaveData* save = Save();
    RefreshButton();
    if (priceText && save) {
        const int32_t price = save->NextPrice();
        priceText->SetText(price > 0 ? std::to_string(price) : "FREE");
    }
    for (auto& item : _upgradeItems)
        if (item && item->Info() && save)
            item->ShowLevel(save->GetUpgradeSaveItem(item->Info()->upgradeType));
}

void UpgradePanel::SelectUpgrade() {
    // Passing this check also means Save() is not null on the payment line.
    if (!CanUpgrade()) return;
    // Paid when the lottery starts, so the gold counter shows it at once.
    CurrencyManager::OnCurrencySpent(CurrencyType::Gold, Save()->NextPrice());
    _lotteryPaid = true;
    // Forgets the tile of the previous lottery; if the page goes away before the first pick,
    // Settle sees none and draws a new one.
    _picked.Reset();
    _lottery = Routine::Start(*this, Lottery());
    Refresh();
}

Engine::RoutineStep UpgradePanel::Lottery() {
    return Routine::Steps({
        Routine::Repeat(Picks,
                        [this](int) {
                            Pick();
                            return Wait::Seconds(PickSeconds);
                        }),
        [] { return Wait::Seconds(BlinkSeconds); },
        // Off, on, off, on...; the last "on" holds until the result.
        Routine::Repeat(2 * Blinks,
                        [this](int i) {
                            // With Blinks = 4, i goes from 0 to 7: even steps hide the frame, odd
                            // ones show it, and i = 7 waits ResultDelay instead of BlinkSeconds.
                            const bool on = i % 2 == 1;
                            if (_picked) on ? _picked->ShowFocus() : _picked->HideFocus();
                            return Wait::Seconds(on && i == 2 * Blinks - 1 ? ResultDelay : BlinkSeconds);
                        }),
        [this] {
            Settle();
            return Wait::Done();
        },
    });
}

void UpgradePanel::Pick() {
    if (_picked) _picked->HideFocus();
    const int n = static_cast<int>(_upgradeItems.size());
    _picked = _upgradeItems[Engine::Random::Range(0, n)];
    if (_picked) _picked->ShowFocus();
}

// Called by the routine's last step, or by OnDisable when the page goes away early. The flag is
// cleared before anything else happens, so one payment gives one level even if a second call
// follows.
void UpgradePanel::Settle() {
    _lottery.Stop();
    if (!_lotteryPaid) return;
    _lotteryPaid = false;
    if (!_picked) Pick();
    UpgradeItem* item = _picked.Get();
    if (!item) return;
    if (upgradeResultPanel && !IsDestroyRequested()) {
        // Show levels the upgrade up by raising OnItemUpgraded, which UpgradeSaveData handles, so
        // UpgradeSave must not be called here as well.
        upgradeResultPanel->Show(*item);
    } else if (UpgradeSaveData* save = Save(); save && item->Info()) {
        // No panel to show it (or the game is closing mid-lottery): the level all the same.
        save->UpgradeSave(item->Info()->upgradeType);
    }
    item->HideFocus();
    Refresh();
}

void UpgradePanel::OnDisable() {
    // Leaving the page mid-lottery finishes it at once: the gold is already paid.
    if (_lotteryPaid) Settle();
}

} // namespace Game

TR_COMPONENT(Game::UpgradePanel, "UpgradePanel")
