// DesktopHost: the GLFW window of the desktop build. It opens an OpenGL ES 3.0 window
// (portrait 9:16 by default, resizable, vsync), feeds the mouse to the touch reader as the
// finger (framebuffer pixels, origin bottom-left), reports the screen's dpi (from the monitor's
// physical size, or 96 x the content scale when it reports none or nonsense, as under Xvfb), and
// saves screenshots of the framebuffer as PNG. It owns no loop: the app calls PollEvents(),
// draws, and calls Present() once per frame.
#pragma once

#include "platform/core/Math.h"

#include <cmath>
#include <memory>
#include <string>

namespace Engine {

class Renderer;

class DesktopHost {
public:
    DesktopHost();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    struct Options {
        bool visible = true;
        bool vsync = true;
        bool resizable = true;
    };

    // False (with one log line) when there is no display or no GLES 3 context.
    bool Open(int width = 540, int height = 960, const std::string& title = "Tumbler Rush");
    bool Open(int width, int height, const std::string& title, const Options& options);
    bool IsOpen() const;
    void Close();

    // Handles window events and feeds the pointer and screen size to the touch reader.
    void PollEvents();
    bool ShouldClose() const;
    void RequestClose();
    void Present();

    // Framebuffer pixels (what the renderer draws into).
    Vec2 FramebufferSize() const;
    // Asks the window system for a new client size; the framebuffer follows once it is granted
    // (seen after a later PollEvents).
    void RequestSize(int width, int height);
    float Dpi() const;
    // Seconds since Open, from the window system's monotonic clock.
    double Time() const;

    // The GL renderer for this window's context (made on first call).
    Renderer* GetRenderer();

    // Reads the framebuffer into a PNG (rows flipped to the image's top-down order). Call after
    // drawing and before Present(). False with one log line when the file cannot be written.
    bool SaveScreenshot(const std::string& path) const;

    // The dpi to report for a monitor of `pixels` across `millimetres`, with the fallback.
    static float DpiFor(int pixels, int millimetres, float contentScale);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

inline float DesktopHost::DpiFor(int pixels, int millimetres, float contentScale) {
    if (!(contentScale > 0) || !std::isfinite(contentScale)) contentScale = 1;
    if (pixels > 0 && millimetres > 0) {
        float dpi = pixels / (millimetres / 25.4f);
        // Anything outside what real screens have is a made-up size.
        if (dpi >= 50 && dpi <= 1200) return dpi;
    }
    return 96.0f * contentScale;
}

} // namespace Engine
