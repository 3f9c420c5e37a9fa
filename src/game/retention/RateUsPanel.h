// RateUsPanel: the one-time rating prompt. A level finished while the stored level is at least
// `reviewLevel` arms it; the next return from a won level to the menu fires it, once per install
// ("IsReviewChecked" is stored as 1 at that moment, before the player rates). It comes up among
// the prompts of that return (MenuReturnPrompts, after the leaderboard's climb), so it waits
// until the climb is closed.
//
// Fired, it shows its stars (or, with `isActive` false, asks for the store review at once). One
// to three stars end with a thank-you; four or five also ask for the store review (OnStartReview,
// which RateUsHandler serves) and lock the back button for 4 s of real time ("Loading...").
//
// States: idle -> armed -> used (stored); the panel: rating -> thank-you -> hidden.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Game {

enum class GameState;

class RateUsPanel : public UIPanel {
public:
    static constexpr const char* IsReviewCheckedKey = "IsReviewChecked";
    static constexpr float BackLockSeconds = 4;

    bool isActive = true; // false: no panel, the store review at once
    int32_t reviewLevel = 3;
    std::vector<Engine::Ref<Engine::UI::Button>> starButtons; // star 1 to n
    Engine::AssetRef<Engine::Sprite> lightStarSprite;
    Engine::AssetRef<Engine::Sprite> unlightStarSprite;
    Engine::Ref<Engine::UI::Button> rateButton;
    Engine::Ref<Engine::UI::Button> backButton;
    Engine::Ref<Engine::UI::Text> thankYouText;
    Engine::Ref<Engine::UI::Text> tapOnStarsText;
    Engine::Ref<Engine::UI::Text> backButtonText;

    // Asks for the store review; RateUsHandler listens.
    static Engine::Event<>& OnStartReview();
    // Reads "IsReviewChecked"; false once the prompt has been used, otherwise whether it is armed.
    static bool IsReview();

    // Star button i (from 1) chosen.
    void ChooseStars(int32_t stars);
    void Rate();
    // Rating (stars, rate button, the tap-on-stars hint) or thank-you contents.
    void SetPanel(bool showButtons);
    int32_t CurrentStarRating() const { return _currentStarRating; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<RateUsPanel>& t);

protected:
    void OnShowPanel() override;
    void OnHidePanel(bool faded) override;

private:
    void Arm();
    // The prompt's turn on the return to the menu; `done` once it is closed (at once when it
    // has nothing to show).
    void Fire(std::function<void()> done);
    // What a player presses to leave it (the autoplay bot): the back button, when it can.
    bool Dismiss();

    int32_t _currentStarRating = 0;
    std::function<void()> _done;
    std::string _backCaption;
    bool _bound = false;
    bool _subscribed = false;
};

// RateUsHandler: serves OnStartReview with the review service: requests the review flow and, when
// that succeeds, launches it. A request that ends at once is launched at once, inside the tap
// that asked for it (a browser opens the review page only then); a failed request ends silently.
class RateUsHandler : public Engine::Component {
public:
    void OnStart() override;
    void OnDestroy() override;
    void StartReview();

    static void Reflect(Engine::TypeBuilder<RateUsHandler>&) {}

private:
    bool _subscribed = false;
};

} // namespace Game
