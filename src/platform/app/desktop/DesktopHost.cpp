// DesktopHost: GLFW window, GLES 3 context, mouse as the finger, screenshots.
#include "platform/app/desktop/DesktopHost.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/AppInfo.h"
#include "platform/ui/KeyboardFeed.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <stb/stb_image_write.h>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine {

namespace {
// A software GL driver takes megabytes of scratch memory for a large draw and frees it again.
// With glibc's defaults the freed top of the heap goes back to the kernel every frame and is
// faulted in again the next (a third of the drawing thread's time with a merged road); keep it.
void KeepScratchMemory() {
#if defined(__GLIBC__)
    // Blocks under 32 MiB come from the heap instead of their own mapping, and the heap's top is
    // handed back only once more than 128 MiB of it is free. Setting these also stops glibc from
    // adjusting the thresholds by itself.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

// Filled by the GLFW error callback and read by Open, which puts the text into its own log line.
std::string& LastGlfwError() {
    static std::string error;
    return error;
}
void OnGlfwError(int code, const char* text) {
    LastGlfwError() = std::to_string(code) + " " + (text ? text : "");
}
} // namespace

// The window's callbacks reach this struct through the window's user pointer, so its address must
// not change while the window exists.
struct DesktopHost::Impl {
    GLFWwindow* window = nullptr; // owned: destroyed in Close()
    bool initialised = false;
    bool buttonDown = false;
    Vec2 pointer{0.0f};
    float dpi = Input::DefaultDpi;
    std::unique_ptr<Renderer> renderer;
    // Remembers a failed creation, so that GetRenderer does not try again on each call.
    bool rendererFailed = false;

    // Turns a cursor position into framebuffer pixels with the origin at the bottom. For a 540x960
    // window with a 1080x1920 framebuffer both scales are 2, and the cursor at (100, 200) becomes
    // (200, 1920 - 400) = (200, 1520). A window size of 0 gives a scale of 1 in place of a
    // division by zero.
    Vec2 ToPixels(double x, double y) const {
        int ww = 0, wh = 0, fw = 0, fh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        float sx = ww > 0 ? static_cast<float>(fw) / ww : 1.0f,
              sy = wh > 0 ? static_cast<float>(fh) / wh : 1.0f;
        // Window coordinates start at the top; touches start at the bottom.
        return Vec2(static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy);
    }
    void UpdateDpi() {
        float sx = 1, sy = 1;
        glfwGetWindowContentScale(window, &sx, &sy);
        GLFWmonitor* monitor = glfwGetWindowMonitor(window);
        // GLFW names a monitor only for a full-screen window; for an ordinary one the primary
        // monitor stands in.
        if (!monitor) monitor = glfwGetPrimaryMonitor();
        int mm = 0, mmh = 0, pixels = 0;
        if (monitor) {
            glfwGetMonitorPhysicalSize(monitor, &mm, &mmh);
            if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) pixels = mode->width;
        }
        // With 1920 pixels across 527 mm this gives about 92.5. Without a monitor both numbers are
        // still 0, and DpiFor falls back to 96 times the content scale.
        dpi = DpiFor(pixels, mm, sx);
    }
};

DesktopHost::DesktopHost() : _impl(std::make_unique<Impl>()) {}
DesktopHost::~DesktopHost() {
    Close();
}

bool DesktopHost::Open(int width, int height, const std::string& title) {
    return Open(width, height, title, Options{});
}

bool DesktopHost::Open(int width, int height, const std::string& title, const Options& options) {
    // An open window is kept as it is; the size, title and options of this call are not applied.
    if (_impl->window) return true;
    KeepScratchMemory();
    // Installed before glfwInit, which GLFW allows, so that the reason for a failed start is
    // caught as well.
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        Log::Error("desktop window: no display to open a window on (" + LastGlfwError() + ")");
        return false;
    }
    _impl->initialised = true;
    width = std::clamp(width, 64, 8192);
    height = std::clamp(height, 64, 8192);
    // Multisampled when the level in force asks for anti-aliasing and the driver offers it: the 3D
    // pass draws straight into it.
    const int wanted = QualitySettings::Current().antiAliasing > 0 ? 4 : 0;
    int samples = wanted;
    // Takes `samples` by reference, so each call uses the value set just before it. The defaults
    // are restored first, so no hint is left over from an earlier attempt.
    auto hints = [&](bool egl) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_SAMPLES, samples);
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        if (egl) glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    };
    // The first attempt asks for the wanted samples, the second for none, since a driver may
    // refuse a multisampled window and still offer a plain one.
    for (int attempt = 0; attempt < 2 && !_impl->window; ++attempt) {
        samples = attempt == 0 ? wanted : 0;
        hints(false);
        _impl->window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    }
    if (!_impl->window) {
        // Copied now, because the EGL attempt may overwrite the stored text and the log line names
        // both reasons.
        std::string first = LastGlfwError();
        // `samples` is 0 by now, so the EGL window is asked for without multisampling.
        hints(true);
        _impl->window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
        if (!_impl->window) {
            Log::Error("desktop window: cannot create an OpenGL ES 3.0 window (" + first +
                       "; with EGL: " + LastGlfwError() + ")");
            glfwTerminate();
            // GLFW has just been shut down; clearing the flag keeps Close from doing it a second
            // time, and a later Open starts afresh.
            _impl->initialised = false;
            return false;
        }
    }
    // The swap interval belongs to the current context, so this has to come before it.
    glfwMakeContextCurrent(_impl->window);
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwSetWindowUserPointer(_impl->window, _impl.get());
    // GLFW takes plain function pointers, so the lambdas capture nothing and fetch their state
    // from the window.
    glfwSetMouseButtonCallback(_impl->window, [](GLFWwindow* w, int button, int action, int) {
        auto* impl = static_cast<Impl*>(glfwGetWindowUserPointer(w));
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        double x = 0, y = 0;
        // A button event carries no position, so the cursor is asked for it.
        glfwGetCursorPos(w, &x, &y);
        impl->pointer = impl->ToPixels(x, y);
        impl->buttonDown = action == GLFW_PRESS;
        Input::FeedPointer(impl->buttonDown, impl->pointer);
    });
    glfwSetCursorPosCallback(_impl->window, [](GLFWwindow* w, double x, double y) {
        auto* impl = static_cast<Impl*>(glfwGetWindowUserPointer(w));
        // Followed even while the button is up, but fed only during a drag: there is no hovering
        // finger.
        impl->pointer = impl->ToPixels(x, y);
        if (impl->buttonDown) Input::FeedPointer(true, impl->pointer);
    });
    // Typed text and editing keys go to the UI (input fields, the debug console's key).
    glfwSetCharCallback(_impl->window, [](GLFWwindow*, unsigned int codepoint) {
        // Encodes the code point as UTF-8; the fifth byte stays 0 and ends the string. U+00E9
        // takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. U+20AC takes three
        // bytes: 0xE2, 0x82, 0xAC. A value past the Unicode range leaves the string empty.
        char utf8[5] = {};
        if (codepoint < 0x80) {
            utf8[0] = static_cast<char>(codepoint);
        } else if (codepoint < 0x800) {
            utf8[0] = static_cast<char>(0xC0 | (codepoint >> 6));
            utf8[1] = static_cast<char>(0x80 | (codepoint & 0x3F));
        } else if (codepoint < 0x10000) {
            utf8[0] = static_cast<char>(0xE0 | (codepoint >> 12));
            utf8[1] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            utf8[2] = static_cast<char>(0x80 | (codepoint & 0x3F));
        } else if (codepoint < 0x110000) {
            utf8[0] = static_cast<char>(0xF0 | (codepoint >> 18));
            utf8[1] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
            utf8[2] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            utf8[3] = static_cast<char>(0x80 | (codepoint & 0x3F));
        }
        // The backtick opens the debug console; it is a key, not text.
        if (codepoint != '`') UI::KeyboardFeed::FeedText(utf8);
    });
    glfwSetKeyCallback(_impl->window, [](GLFWwindow*, int key, int, int action, int) {
        // Presses and repeats both pass, so holding Backspace or an arrow key goes on working.
        if (action == GLFW_RELEASE) return;
        using Key = UI::KeyboardFeed::Key;
        Key k = Key::Unknown;
        switch (key) {
        case GLFW_KEY_BACKSPACE:
            k = Key::Backspace;
            break;
        case GLFW_KEY_DELETE:
            k = Key::Delete;
            break;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            k = Key::Enter;
            break;
        case GLFW_KEY_ESCAPE:
            k = Key::Escape;
            break;
        case GLFW_KEY_TAB:
            k = Key::Tab;
            break;
        case GLFW_KEY_LEFT:
            k = Key::Left;
            break;
        case GLFW_KEY_RIGHT:
            k = Key::Right;
            break;
        case GLFW_KEY_UP:
            k = Key::Up;
            break;
        case GLFW_KEY_DOWN:
            k = Key::Down;
            break;
        case GLFW_KEY_HOME:
            k = Key::Home;
            break;
        case GLFW_KEY_END:
            k = Key::End;
            break;
        case GLFW_KEY_GRAVE_ACCENT:
            k = Key::Backquote;
            break;
        case GLFW_KEY_F1:
            k = Key::F1;
            break;
        default:
            // Other keys are not forwarded; what they type arrives through the character callback.
            return;
        }
        UI::KeyboardFeed::FeedKey(k);
    });
    glfwSetWindowFocusCallback(_impl->window, [](GLFWwindow* w, int focused) {
        // A drag that leaves with the focus would otherwise never end.
        auto* impl = static_cast<Impl*>(glfwGetWindowUserPointer(w));
        if (!focused && impl->buttonDown) {
            // Cleared so that cursor moves after this no longer count as a drag. The release is
            // fed at the last known position.
            impl->buttonDown = false;
            Input::FeedPointer(false, impl->pointer);
        }
    });
    // Done here as well as in PollEvents, so that a scene made before the first poll already finds
    // the real screen size.
    _impl->UpdateDpi();
    Input::SetScreen(FramebufferSize(), _impl->dpi);
    AppInfo::SetWindowShown(true); // pages may open from here on
    return true;
}

bool DesktopHost::IsOpen() const {
    return _impl->window != nullptr;
}

// Can be called more than once, and the destructor calls it too: each part is undone only if it is
// still there, the window first, because glfwTerminate ends the library it depends on.
void DesktopHost::Close() {
    if (_impl->window) {
        glfwMakeContextCurrent(_impl->window);
        _impl->renderer.reset(); // its GL objects need the context
        glfwDestroyWindow(_impl->window);
        _impl->window = nullptr;
    }
    if (_impl->initialised) {
        glfwTerminate();
        _impl->initialised = false;
    }
}

void DesktopHost::PollEvents() {
    if (!_impl->window) return;
    // The callbacks set in Open run inside this call, so the pointer is fed here; polling before
    // the loop's Frame lets that frame see it.
    glfwPollEvents();
    // Read again on each poll, since the content scale can change when the window moves to another
    // monitor.
    _impl->UpdateDpi();
    Input::SetScreen(FramebufferSize(), _impl->dpi);
}

bool DesktopHost::ShouldClose() const {
    // A host without a window counts as closing, so a loop that tests this ends in that case too.
    return !_impl->window || glfwWindowShouldClose(_impl->window);
}

void DesktopHost::RequestClose() {
    // Only raises the flag that ShouldClose reads; the window stays usable until Close.
    if (_impl->window) glfwSetWindowShouldClose(_impl->window, GLFW_TRUE);
}

void DesktopHost::Present() {
    if (_impl->window) glfwSwapBuffers(_impl->window);
}

Vec2 DesktopHost::FramebufferSize() const {
    // Zero tells the caller there is nothing to draw into.
    if (!_impl->window) return Vec2(0.0f);
    int w = 0, h = 0;
    glfwGetFramebufferSize(_impl->window, &w, &h);
    return Vec2(w, h);
}

void DesktopHost::RequestSize(int width, int height) {
    if (_impl->window)
        glfwSetWindowSize(_impl->window, std::clamp(width, 64, 8192), std::clamp(height, 64, 8192));
}

float DesktopHost::Dpi() const {
    return _impl->dpi;
}

double DesktopHost::Time() const {
    // GLFW's timer starts at glfwInit and cannot be read without it, hence 0 when there is no
    // window.
    return _impl->window ? glfwGetTime() : 0.0;
}

// The host keeps ownership: the pointer is good until Close. Null means that there is no window or
// that creating the renderer failed.
Renderer* DesktopHost::GetRenderer() {
    if (!_impl->window) return nullptr;
    if (!_impl->renderer && !_impl->rendererFailed) {
        // The renderer's GL objects are made in whichever context is current, so it must be this
        // window's.
        glfwMakeContextCurrent(_impl->window);
        _impl->renderer = CreateGlRenderer();
        _impl->rendererFailed = !_impl->renderer;
    }
    return _impl->renderer.get();
}

bool DesktopHost::SaveScreenshot(const std::string& path) const {
    Vec2 size = FramebufferSize();
    int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::vector<uint8_t> pixels;
    // The window is tested first, so nothing is read when there is no context to read from.
    if (!_impl->window || !ReadFramebuffer(w, h, pixels)) {
        Log::Error("screenshot " + path + ": cannot read the framebuffer");
        return false;
    }
    // Four bytes per pixel with no padding between rows: a 540 pixel wide image has a stride of
    // 2160 bytes.
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("screenshot " + path + ": cannot write the file");
        return false;
    }
    Log::Info("screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

} // namespace Engine
