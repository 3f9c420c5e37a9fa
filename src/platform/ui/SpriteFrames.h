// SpriteFrames: frame sequences made in code for frame-by-frame animations: a spinning coin
// and gem, a sparkle, a loading spinner. Frame i of a set is also the sprite "<Set>/<i>"
// ("CoinSpin/3"), so content names frames like any sprite.
#pragma once

#include "platform/render/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI::SpriteFrames {

// The frames of a set in order; empty (with one log line) for an unknown set.
std::vector<std::shared_ptr<Sprite>> Get(std::string_view set);
std::vector<std::string> SetNames();
int FrameCount(std::string_view set);

} // namespace Engine::UI::SpriteFrames
