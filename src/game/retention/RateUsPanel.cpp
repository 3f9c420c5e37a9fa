/*
 * Runs a one-time rating prompt and passes good ratings on to the store review. A finished game
 * arms it through Arm, the menu-return prompts call Fire, and the panel then goes from stars to
 * thank-you until it is hidden. The armed and used flags are shared by all instances, and the used
 * flag is a cached copy of a stored preference. Whoever calls Fire gets its callback run on each
 * path, at once or when the panel hides. RateUsHandler is joined to the panel only by the
 * OnStartReview event.
 */
#include "game/retention/RateUsPanel.h"

#include "game/flow/EventManager.h"
#include "game/flow/MenuReturnPrompts.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"
#include "platform/services/Analytics.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/StoreReview.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace Game {

namespace {
// Shared by every instance, not stored: the prompt is armed / has been used.
bool g_isReviewStarted = false;
// Cached from the preference in OnStart and IsReview, and set directly in Fire; Arm and Fire read
// this copy, not the store.
bool g_isChecked = false;

// A missing key reads as 0, so a new install counts as not yet asked.
bool ReadIsChecked() {
    return Engine::PreferenceStore::Current().GetInt(RateUsPanel::IsReviewCheckedKey, 0) == 1;
}
} // namespace

// These statics outlive the panels, so they are put back together, listeners included. The stored
// preference is not touched.
TR_STATIC_RESET([] {
    g_isReviewStarted = false;
    g_isChecked = false;
    RateUsPanel::OnStartReview().Clear();
})

void RateUsPanel::Reflect(Engine::TypeBuilder<RateUsPanel>& t) {
    t.Base<UIPanel>()
        .Field("isActive", &RateUsPanel::isActive)
        .Field("reviewLevel", &RateUsPanel::reviewLevel)
        .Field("starButtons", &RateUsPanel::starButtons)
        .Field("lightStarSprite", &RateUsPanel::lightStarSprite)
        .Field("unlightStarSprite", &RateUsPanel::unlightStarSprite)
        .Field("rateButton", &RateUsPanel::rateButton)
        .Field("backButton", &RateUsPanel::backButton)
        .Field("thankYouText", &RateUsPanel::thankYouText)
        .Field("tapOnStarsText", &RateUsPanel::tapOnStarsText)
        .Field("backButtonText", &RateUsPanel::backButtonText);
}

// The event is built on first use, so panel and handler can reach it in either order.
Engine::Event<>& RateUsPanel::OnStartReview() {
    static Engine::Event<> event;
    return event;
}

// Also refreshes the cached flag, so calling this can change what Arm and Fire see.
bool RateUsPanel::IsReview() {
    g_isChecked = ReadIsChecked();
    return g_isChecked ? false : g_isReviewStarted;
}

// ---------------------------------------------------------------- lifecycle

void RateUsPanel::OnCreate() {
    for (size_t i = 0; i < starButtons.size(); ++i)
        if (Engine::UI::Button* star = starButtons[i].Get()) {
            // Captured by value, so each button keeps its own number: index 0 means 1 star. An
            // empty slot is skipped without shifting the others.
            const auto stars = static_cast<int32_t>(i + 1);
            star->onClick.Add(this, [this, stars] { ChooseStars(stars); });
            ExtensionMethod::PlayButtonClickSound(*star);
        }
    if (rateButton) {
        rateButton->onClick.Add(this, [this] { Rate(); });
        ExtensionMethod::PlayButtonClickSound(*rateButton);
    }
    if (backButton) {
        backButton->onClick.Add(this, [this] { HidePanel(true); });
        ExtensionMethod::PlayButtonClickSound(*backButton);
    }
    _bound = true;
    SetPanel(true);
}

void RateUsPanel::OnStart() {
    g_isChecked = ReadIsChecked();
    // The event's bool is ignored: any finished game can arm the prompt.
    EventManager::GameplayFinished().Add(this, [this](bool) { Arm(); });
    MenuReturnPrompts::Add(this, {MenuReturnPrompts::RatingOrder,
                                  [this](std::function<void()> done) { Fire(std::move(done)); },
                                  [this] { return Dismiss(); }});
    _subscribed = true;
    GetObject().SetActive(false);
}

void RateUsPanel::OnDestroy() {
    // Two flags, because OnCreate binds the buttons and OnStart subscribes; a panel destroyed
    // between them undoes only the first.
    if (_subscribed) {
        EventManager::GameplayFinished().Remove(this);
        MenuReturnPrompts::Remove(this);
    }
    if (!_bound) return;
    for (auto& star : starButtons)
        if (star) star->onClick.Remove(this);
    if (rateButton) rateButton->onClick.Remove(this);
    if (backButton) backButton->onClick.Remove(this);
}

// ---------------------------------------------------------------- arming and firing

void RateUsPanel::Arm() {
    if (g_isChecked) return;
    // With reviewLevel 3, level 2 does not arm and level 3 does. Once armed, it stays so until
    // Fire uses it.
    if (PlayerPrefKeys::GetLevel() >= reviewLevel) g_isReviewStarted = true;
}

// Every path must lead to one call of done, since the caller waits for it: here when there is
// nothing to show, in OnHidePanel when the panel is shown, or at the end after the direct review.
void RateUsPanel::Fire(std::function<void()> done) {
    if (!g_isReviewStarted || g_isChecked) {
        done();
        return;
    }
    // Both flags change before anything is shown, so another Fire goes straight to done.
    g_isReviewStarted = false;
    g_isChecked = true;
    // Used from now on, whatever the player does with it.
    Engine::PreferenceStore::Current().SetInt(IsReviewCheckedKey, 1);
    if (isActive) {
        // Stored before the panel is shown, so that hiding it finds the callback.
        _done = std::move(done);
        ShowPanel();
        return;
    }
    if (Engine::StoreReview::Current().NeedsTap())
        Engine::Log::Info(
            "Rating: no direct review here: the review page opens only from a tap on the rating "
            "panel, which is switched off");
    else
        OnStartReview().Invoke();
    done();
}

bool RateUsPanel::Dismiss() {
    // Returns false while Rate has the back button locked, so the lock holds for this route too.
    if (!IsShown() || !backButton || !backButton->IsInteractable()) return false;
    backButton->Press();
    return true;
}

// ---------------------------------------------------------------- the panel

void RateUsPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    // Set after the base call, so the alpha is 1 on return whatever the base left.
    CanvasGroup().SetAlpha(1);
}

void RateUsPanel::OnHidePanel(bool faded) {
    UIPanel::OnHidePanel(faded);
    // The callback is moved out and the member emptied before the call. If done led to a new Fire,
    // emptying it afterwards would erase the new callback.
    if (auto done = std::move(_done)) {
        _done = nullptr;
        done();
    }
}

// The back button is in neither group, so it remains as the way out of both views.
void RateUsPanel::SetPanel(bool showButtons) {
    for (auto& star : starButtons)
        if (star) star->GetObject().SetActive(showButtons);
    if (rateButton) rateButton->GetObject().SetActive(showButtons);
    if (tapOnStarsText) tapOnStarsText->GetObject().SetActive(showButtons);
    if (thankYouText) thankYouText->GetObject().SetActive(!showButtons);
}

// May be called repeatedly; the last choice counts. With 3 of 5 stars chosen, indexes 0 to 2 get
// the lit sprite and 3 and 4 the unlit one.
void RateUsPanel::ChooseStars(int32_t stars) {
    _currentStarRating = stars;
    for (size_t i = 0; i < starButtons.size(); ++i) {
        Engine::UI::Button* star = starButtons[i].Get();
        auto* image = star ? star->GetObject().GetComponent<Engine::UI::Image>() : nullptr;
        const auto& sprite = static_cast<int32_t>(i) < stars ? lightStarSprite : unlightStarSprite;
        if (image && sprite.asset) image->SetSprite(sprite.asset);
    }
    if (rateButton) rateButton->SetInteractable(true);
}

void RateUsPanel::Rate() {
    SetPanel(false);
    // 3 stars count as low and 4 as high. With no star chosen the rating is 0, which is low.
    const bool high = _currentStarRating > 3;
    Engine::AnalyticsClient::Current().DesignEvent(high ? "HighStarRated" : "LowStarRated");
    if (!high) return;
    if (backButton) {
        // Locked while the store review comes up; always unlocked again after the time.
        backButton->SetInteractable(false);
        if (backButtonText) {
            // Saved before it is overwritten, so the delayed call can restore the exact caption.
            _backCaption = backButtonText->GetText();
            backButtonText->SetText("Loading...");
        }
        Engine::Tween::DelayedCall(
            BackLockSeconds,
            [this] {
                if (backButtonText) backButtonText->SetText(_backCaption);
                if (backButton) backButton->SetInteractable(true);
            },
            /*realTime*/ true)
            .SetTarget(*this);
    }
    // Raised last, so the lock is already in place if the handler launches the review within this
    // call.
    OnStartReview().Invoke();
}

// ---------------------------------------------------------------- the review

void RateUsHandler::OnStart() {
    RateUsPanel::OnStartReview().Add(this, [this] { StartReview(); });
    _subscribed = true;
}

void RateUsHandler::OnDestroy() {
    if (_subscribed) RateUsPanel::OnStartReview().Remove(this);
}

void RateUsHandler::StartReview() {
    using Engine::StoreReview;
    std::shared_ptr<StoreReview::Operation> request = StoreReview::Current().RequestReviewFlow();
    if (!request) return;
    // The service keeps the request until it ends; runs at once when it already has.
    std::weak_ptr<StoreReview::Operation> weak = request;
    // The request may end after this component is gone; the reference lets the callback notice
    // that.
    Engine::Ref<RateUsHandler> self(this);
    // The callback holds the request weakly, because a request owning a callback that owns the
    // request would never be freed.
    request->OnDone([self, weak] {
        std::shared_ptr<StoreReview::Operation> ended = weak.lock();
        // The launch needs a live handler, a live request, no error and review info; if one is
        // missing, nothing is shown.
        if (!self || !ended || ended->GetError() != StoreReview::Error::None || !ended->Info()) return;
        StoreReview::Current().LaunchReviewFlow(*ended->Info());
    });
}

} // namespace Game

TR_COMPONENT(Game::RateUsPanel, "RateUsPanel")
TR_COMPONENT(Game::RateUsHandler, "RateUsHandler")
