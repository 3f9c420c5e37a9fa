// SpriteAnimator: frame-by-frame animations on an interface image. An animation is a named list
// of sprites played at a frame rate, looping or once; the animator keeps a play position in
// frames, can pause, start at a given frame and call a one-shot completion callback. By default
// it plays the first animation of its asset every time it is enabled.
//
// Failures (no animation, unknown name, frame out of range) are error log lines with fixed
// texts; the call then returns null or leaves the position where it was.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game {

enum class SpriteAnimationType : int32_t { Looping = 0, PlayOnce = 1 };
TR_ENUM(SpriteAnimationType, {"Looping", 0}, {"PlayOnce", 1})

struct SpriteAnimation {
    std::string Name;
    int32_t FPS = 0;
    std::vector<Engine::AssetRef<Engine::Sprite>> Frames;
    Game::SpriteAnimationType SpriteAnimationType = Game::SpriteAnimationType::Looping;

    int FrameCount() const { return static_cast<int>(Frames.size()); }

    static void Reflect(Engine::TypeBuilder<SpriteAnimation>& t) {
        t.Field("Name", &SpriteAnimation::Name)
            .Field("FPS", &SpriteAnimation::FPS)
            .Field("Frames", &SpriteAnimation::Frames)
            .Field("SpriteAnimationType", &SpriteAnimation::SpriteAnimationType);
    }
};

// The animations of one animator; the first is the default one.
class SpriteAnimationObject : public Engine::DataAsset {
public:
    std::vector<SpriteAnimation> SpriteAnimations;

    static void Reflect(Engine::TypeBuilder<SpriteAnimationObject>& t) {
        t.Field("SpriteAnimations", &SpriteAnimationObject::SpriteAnimations);
    }
};

class SpriteAnimator : public Engine::Component {
public:
    bool _playAutomatically = true;
    Engine::AssetRef<SpriteAnimationObject> _spriteAnimationObject;
    Engine::Ref<Engine::UI::Image> _spriteRenderer;

    // Start an animation at a frame; the animator, or null on failure.
    SpriteAnimator* Play(const std::string& name, int startFrame = 0);
    SpriteAnimator* Play(const SpriteAnimation* animation, int startFrame = 0);
    // As Play, unless an animation of the same name is current (then null and nothing changes).
    // The by-name form returns the animator whenever the name exists.
    SpriteAnimator* PlayIfNotPlaying(const std::string& name, int startFrame = 0);
    SpriteAnimator* PlayIfNotPlaying(const SpriteAnimation* animation, int startFrame = 0);

    void Pause() { _paused = true; }
    void Resume() { _paused = false; }
    bool IsPaused() const { return _paused; }

    // Sets (replaces) the one-shot completion callback; it runs once the animation has played
    // one whole pass (position >= frame count) and is then cleared.
    SpriteAnimator* OnComplete(std::function<void()> callback);

    bool HasAnimation(const std::string& name) const;
    // The first animation of that name; null (with an error line) when there is none.
    const SpriteAnimation* GetAnimationByName(const std::string& name) const;
    // The first animation of the asset, or null.
    const SpriteAnimation* DefaultAnimation() const;
    const SpriteAnimation* CurrentAnimation() const {
        return _currentAnimation ? &*_currentAnimation : nullptr;
    }

    // Advances the position by FPS x deltaTime and returns the sprite to show (null when idle).
    std::shared_ptr<Engine::Sprite> UpdateAnimation(float deltaTime);
    int GetCurrentFrame() const;
    void SetCurrentFrame(int frame);
    float AnimationTime() const { return _animationTime; }

    void OnEnable() override;
    void OnLateUpdate() override;

    static void Reflect(Engine::TypeBuilder<SpriteAnimator>& t);

private:
    const SpriteAnimation* Find(const std::string& name) const;
    void Start(const SpriteAnimation& animation, int startFrame);

    // A copy: the caller's animation may not outlive the play.
    std::optional<SpriteAnimation> _currentAnimation;
    float _animationTime = 0;
    bool _paused = false;
    std::function<void()> _onAnimationComplete;
};

} // namespace Game
