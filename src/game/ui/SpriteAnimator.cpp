/*
 * Turns elapsed time into a sprite index and hands the sprite to an Image. The Play functions look
 * up or take an animation and pass it to Start, which copies it and resets the play state. From
 * then on OnLateUpdate calls UpdateAnimation, which advances the position, fires the completion
 * callback and picks the frame. The position is kept in frames, not seconds, and is never wrapped
 * when stored; GetCurrentFrame does the wrapping or clamping on reading.
 */
#include "game/ui/SpriteAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {
constexpr const char* InvalidAnimation = "An null or invalid SpriteAnimation object was passed.";

std::string FormatInvalidFrame(int frame, const std::string& name, int count) {
    return "Invalid frame index " + std::to_string(frame) + " for animation '" + name + "' with " +
           std::to_string(count) + " frames";
}
} // namespace

void SpriteAnimator::Reflect(Engine::TypeBuilder<SpriteAnimator>& t) {
    t.Field("_playAutomatically", &SpriteAnimator::_playAutomatically)
        .Field("_spriteAnimationObject", &SpriteAnimator::_spriteAnimationObject)
        .Field("_spriteRenderer", &SpriteAnimator::_spriteRenderer);
}

const SpriteAnimation* SpriteAnimator::Find(const std::string& name) const {
    if (!_spriteAnimationObject) return nullptr;
    for (const SpriteAnimation& a : _spriteAnimationObject->SpriteAnimations)
        if (a.Name == name) return &a;
    return nullptr;
}

bool SpriteAnimator::HasAnimation(const std::string& name) const {
    return Find(name) != nullptr;
}

const SpriteAnimation* SpriteAnimator::GetAnimationByName(const std::string& name) const {
    const SpriteAnimation* found = Find(name);
    if (!found) Engine::Log::Error("Can't find animation named " + name);
    return found;
}

const SpriteAnimation* SpriteAnimator::DefaultAnimation() const {
    if (!_spriteAnimationObject || _spriteAnimationObject->SpriteAnimations.empty()) return nullptr;
    return &_spriteAnimationObject->SpriteAnimations.front();
}

// Also lifts a pause and drops the old callback, so OnComplete has to be called after Play, as in
// Play(name)->OnComplete(callback).
void SpriteAnimator::Start(const SpriteAnimation& animation, int startFrame) {
    _paused = false;
    _animationTime = 0;
    _onAnimationComplete = nullptr;
    _currentAnimation = animation;
    // Must follow the assignment above, because the range check uses the new animation's frame
    // count. A bad startFrame is logged and play begins at frame 0.
    SetCurrentFrame(startFrame);
}

SpriteAnimator* SpriteAnimator::Play(const SpriteAnimation* animation, int startFrame) {
    if (!animation) {
        Engine::Log::Error(InvalidAnimation);
        return nullptr;
    }
    Start(*animation, startFrame);
    return this;
}

SpriteAnimator* SpriteAnimator::Play(const std::string& name, int startFrame) {
    const SpriteAnimation* found = Find(name);
    if (!found) {
        Engine::Log::Error("Animation with name '" + name + "' not found");
        return nullptr;
    }
    Start(*found, startFrame);
    return this;
}

SpriteAnimator* SpriteAnimator::PlayIfNotPlaying(const SpriteAnimation* animation, int startFrame) {
    if (!animation) {
        Engine::Log::Error(InvalidAnimation);
        return nullptr;
    }
    // Compares names only. A PlayOnce animation that has reached its end is still current, so this
    // does not restart it.
    if (_currentAnimation && _currentAnimation->Name == animation->Name) return nullptr;
    Start(*animation, startFrame);
    return this;
}

SpriteAnimator* SpriteAnimator::PlayIfNotPlaying(const std::string& name, int startFrame) {
    const SpriteAnimation* found = Find(name);
    if (!found) {
        Engine::Log::Error("Animation with name '" + name + "' not found");
        return nullptr;
    }
    // The result is dropped on purpose: it is null when the animation is already current, which is
    // no failure for this form.
    PlayIfNotPlaying(found, startFrame);
    return this;
}

SpriteAnimator* SpriteAnimator::OnComplete(std::function<void()> callback) {
    _onAnimationComplete = std::move(callback);
    return this;
}

int SpriteAnimator::GetCurrentFrame() const {
    if (!_currentAnimation) return 0;
    const int n = _currentAnimation->FrameCount();
    // Guards the modulo by zero, the clamp with an upper bound of -1 and the cast of a non-finite
    // number.
    if (n <= 0 || !std::isfinite(_animationTime)) return 0;
    // Whole frames passed; a negative rate plays backwards, so both signs stay in range.
    const double whole = std::floor(static_cast<double>(_animationTime));
    switch (_currentAnimation->SpriteAnimationType) {
    case SpriteAnimationType::Looping: {
        double m = std::fmod(whole, static_cast<double>(n));
        // fmod keeps the sign of its first argument. With 4 frames, position -0.5 floors to -1 and
        // becomes frame 3, while 5.7 floors to 5 and gives frame 1.
        if (m < 0) m += n;
        return static_cast<int>(m);
    }
    case SpriteAnimationType::PlayOnce:
        // Holds the last frame after the end, and frame 0 when the position is negative.
        return static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(n - 1)));
    }
    return 0;
}

void SpriteAnimator::SetCurrentFrame(int frame) {
    const int n = _currentAnimation ? _currentAnimation->FrameCount() : 0;
    if (frame >= 0 && frame < n) {
        _animationTime = static_cast<float>(frame);
        return;
    }
    Engine::Log::Error(FormatInvalidFrame(frame, _currentAnimation ? _currentAnimation->Name : "", n));
}

std::shared_ptr<Engine::Sprite> SpriteAnimator::UpdateAnimation(float deltaTime) {
    if (!_currentAnimation) return nullptr;
    _animationTime += static_cast<float>(_currentAnimation->FPS) * deltaTime;
    // Four frames at 8 FPS complete after 0.5 seconds. As a looping position keeps growing, a
    // callback added after the first pass fires on the next update.
    if (_onAnimationComplete && _animationTime >= static_cast<float>(_currentAnimation->FrameCount())) {
        // Cleared before the call: the callback may set a new one or start another animation.
        auto callback = std::move(_onAnimationComplete);
        _onAnimationComplete = nullptr;
        callback();
        if (!_currentAnimation) return nullptr;
    }
    if (_currentAnimation->Frames.empty()) return nullptr;
    // Read after the callback, so an animation started there shows its own frame in this same
    // update.
    return _currentAnimation->Frames[static_cast<size_t>(GetCurrentFrame())].asset;
}

void SpriteAnimator::OnEnable() {
    if (!_playAutomatically) return;
    if (const SpriteAnimation* first = DefaultAnimation())
        Play(first, 0);
    else
        Engine::Log::Error("PlayAutomatically is set to TRUE but no default animations were found.");
}

void SpriteAnimator::OnLateUpdate() {
    // Without an image the position does not advance either, so no completion callback runs. A
    // null sprite leaves the current picture in place.
    if (_paused || !_spriteRenderer) return;
    if (auto sprite = UpdateAnimation(GetScene().GetTime().deltaTime)) _spriteRenderer->SetSprite(sprite);
}

} // namespace Game

TR_DATA_ASSET(Game::SpriteAnimationObject, "SpriteAnimationObject")
TR_COMPONENT(Game::SpriteAnimator, "SpriteAnimator")
