// WebHost: the browser host of the web build. It draws into the page's canvas ("#canvas")
// through a WebGL 2 context made by Emscripten's GLFW, keeps the canvas's drawing buffer at its
// CSS size times the device pixel ratio (at most 2, which phones cannot tell from 3), feeds the
// first finger of the touch events (and the mouse of desktop browsers) to the touch reader in
// canvas pixels with the origin at the bottom-left, and reports 96 x that ratio as the dpi, since
// browsers report none. Sound starts with the first tap, click or key (browsers allow audio only
// after a gesture) and is suspended while the page is hidden.
//
// The browser calls the frame function after main has returned, so Run() takes the maker of a
// loop that owns what its frames touch and returns at once; the game then runs for the life of
// the page. The first screen is drawn inside Run(), without waiting for an animation frame; the
// next frame makes the game (the canvas keeps showing that screen) and the one after runs it.
//
// The page's test hook (window.tumbler in web/runtime.js) reads State() and runs the actions
// registered here; tests use it instead of reading pixels.
#pragma once

#include "platform/core/Reflection.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

struct DetachedGame;
namespace UI {
class RectTransform;
}

class WebHost {
public:
    // Starts the frame callback; 0, or 1 with one log line (and a message on the page) when the
    // browser has no WebGL 2.
    static int Run(DetachedGame game);

    // Fields the game adds to the hook's state (current state, level, gold...).
    static void SetStateProvider(std::function<Json()> provider);
    // An action the hook can run by name.
    static void AddAction(std::string name, std::function<void()> action);

    // The hook's state: the provider's fields plus the host's own (frames, frame times, canvas
    // size, dpi, touch, audio).
    static Json State();
    // The frame statistics records finished since the last call, one JSON line each.
    static std::string TakeStats();
    // False when no action has that name.
    static bool RunAction(const std::string& name);
    // The names of the actions, in the order they were added.
    static Json ActionNames();
    // Where a rectangle of the interface shows, in CSS pixels from the canvas's top-left corner:
    // {x, y, width, height} (null before the first frame).
    static Json CssBox(const UI::RectTransform& rect);
    // Hands the player a file to keep (the browser's download of `fileName`).
    static void Download(const std::string& fileName, const std::string& text);

    // The most the drawing buffer is scaled per CSS pixel.
    static constexpr double MaxPixelRatio = 2.0;
};

} // namespace Engine
