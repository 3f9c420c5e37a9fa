// SocialService: the social network SDK's start-up as the game sees it: initialise with a
// completion and a visibility callback, ask whether it is initialised, report the app as
// activated. The game has no social network of its own, so the local service initialises at
// once and never hides the game.
#pragma once

#include <functional>
#include <memory>

namespace Engine {

class SocialService {
public:
    using CompleteCallback = std::function<void()>;
    // false while the SDK shows its own screens over the game (the game pauses then).
    using VisibilityCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialService() = default;
    // onComplete runs at most once, when initialisation has ended (successfully or not).
    virtual void Initialize(CompleteCallback onComplete, VisibilityCallback onVisibility) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;

    // The installed service; the local one until the app installs another.
    static SocialService& Current();
    static void Install(std::shared_ptr<SocialService> service);
};

class LocalSocialService : public SocialService {
public:
    void Initialize(CompleteCallback onComplete, VisibilityCallback onVisibility) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override;

private:
    bool _initialized = false;
};

// Keeps what was asked; tests decide when and how initialisation ends.
class RecordingSocialService : public SocialService {
public:
    // When false, Initialize waits for Complete().
    bool completeAtOnce = true;
    // What initialisation ends with.
    bool succeed = true;

    void Initialize(CompleteCallback onComplete, VisibilityCallback onVisibility) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override { ++_activateCount; }

    // Ends a pending initialisation; nothing when none is pending.
    void Complete();
    // Calls the visibility callback of the last Initialize.
    void SetGameShown(bool shown);

    int InitializeCount() const { return _initializeCount; }
    int ActivateCount() const { return _activateCount; }
    bool IsPending() const { return static_cast<bool>(_pending); }

private:
    bool _initialized = false;
    int _initializeCount = 0;
    int _activateCount = 0;
    CompleteCallback _pending;
    VisibilityCallback _visibility;
};

} // namespace Engine
