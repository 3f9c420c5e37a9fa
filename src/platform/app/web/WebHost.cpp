// WebHost: canvas, WebGL 2 through Emscripten's GLFW, touch and mouse, sound after the first
// gesture, and the page's test hook.
#include "platform/app/web/WebHost.h"

#include "platform/app/GameLoop.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/openal/OpenALBackend.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/AppInfo.h"
#include "platform/services/DeviceMute.h"
#include "platform/services/web/WebServices.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyboardFeed.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

#define GLFW_INCLUDE_ES3
#include <AL/alc.h>
#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

// Emscripten's OpenAL pauses and resumes a device (its AudioContexts) through these.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);

namespace {

constexpr const char* kCanvas = "#canvas";

// WebGL extensions a renderer may ask for: float and half-float targets, filtering of float
// textures, anisotropic filtering, and shader compiles that do not stall the page.
constexpr const char* kExtensions[] = {"EXT_color_buffer_float", "EXT_color_buffer_half_float",
                                       "OES_texture_float_linear", "EXT_texture_filter_anisotropic",
                                       "KHR_parallel_shader_compile"};

// JavaScript, which the formatter would rewrite as C++.
// clang-format off

// The page hides its loading cover and notes the time of the first frame (web/runtime.js).
EM_JS(void, tumbler_page_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, tumbler_page_error, (const char* text), {
    if (Module.showError) Module.showError(UTF8ToString(text));
});

// A file for the player to keep: the browser saves it as a download.
EM_JS(void, tumbler_download, (const char* name, const char* text), {
    var blob = new Blob([UTF8ToString(text)], {type: "application/json"});
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
});

// The canvas's top-left corner in the window, CSS pixels.
EM_JS(void, tumbler_canvas_origin, (double* x, double* y), {
    var rect = Module.canvas.getBoundingClientRect();
    HEAPF64[x >> 3] = rect.left;
    HEAPF64[y >> 3] = rect.top;
});

// How far the canvas's edges lie inside the strips a notch or a home bar cover (the page's
// #safe-area probe is padded by the browser's safe-area insets), CSS pixels: left, bottom,
// right, top.
EM_JS(void, tumbler_safe_area, (double* out), {
    var probe = document.getElementById("safe-area");
    var rect = Module.canvas.getBoundingClientRect();
    var inset = [0, 0, 0, 0];
    if (probe) {
        var style = getComputedStyle(probe);
        inset = [parseFloat(style.paddingLeft) || 0, parseFloat(style.paddingBottom) || 0,
                 parseFloat(style.paddingRight) || 0, parseFloat(style.paddingTop) || 0];
    }
    var edges = [rect.left, window.innerHeight - rect.bottom, window.innerWidth - rect.right, rect.top];
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = Math.max(0, inset[i] - Math.max(0, edges[i]));
});

// The AudioContext's state ("running", "suspended"), "" before sound started.
EM_JS(char*, tumbler_audio_state, (), {
    var text = typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The page's hidden text input (web/runtime.js): focused for typing into the game's fields, so
// a phone opens its keyboard; what is typed comes back through tumbler_text_edit.
EM_JS(void, tumbler_text_focus, (const char* text), {
    if (Module.tumblerText) Module.tumblerText.focus(UTF8ToString(text));
});

EM_JS(void, tumbler_text_blur, (), {
    if (Module.tumblerText) Module.tumblerText.blur();
});

// clang-format on

struct Timing {
    static constexpr int Count = 120;
    std::array<float, Count> work{};  // ms inside the frame callback
    std::array<float, Count> delta{}; // ms between frames
    int next = 0, filled = 0;

    void Add(float workMs, float deltaMs) {
        work[next] = workMs;
        delta[next] = deltaMs;
        next = (next + 1) % Count;
        filled = std::min(filled + 1, Count);
    }
    static float Mean(const std::array<float, Count>& values, int n) {
        float sum = 0;
        for (int i = 0; i < n; ++i)
            sum += values[i];
        return n > 0 ? sum / n : 0.0f;
    }
    static float Max(const std::array<float, Count>& values, int n) {
        float most = 0;
        for (int i = 0; i < n; ++i)
            most = std::max(most, values[i]);
        return most;
    }
};

struct Host {
    std::shared_ptr<Engine::GameLoop> loop;
    // Until the game is made: the screen drawn first, and the maker of the loop.
    std::unique_ptr<Engine::Scene> firstScreen;
    std::function<std::shared_ptr<Engine::GameLoop>()> makeLoop;
    GLFWwindow* window = nullptr; // lives as long as the page
    std::unique_ptr<Engine::Renderer> renderer;
    bool rendererFailed = false;
    bool contextLost = false;

    int width = 0, height = 0; // drawing buffer pixels
    double cssWidth = 1, cssHeight = 1;
    double pixelRatio = 1;

    double lastTime = -1;
    int64_t frames = 0;
    Timing timing;
    // Start-up, ms on the page's clock: when Run() was called, and the game's first frame's game
    // and drawing parts.
    double runAt = 0, firstGameMs = 0, firstDrawMs = 0;

    // The first finger, by its identifier; other fingers are ignored until it lifts.
    bool fingerDown = false;
    long fingerId = 0;
    bool mouseDown = false;
    Engine::Vec2 pointer{0.0f};

    bool audioStarted = false;
    bool hidden = false;
    // The text field under the finger when it went down; a tap that ends on it focuses the page's
    // text input from inside the tap's own handler (phones open their keyboard only then).
    Engine::Ref<Engine::UI::InputField> pressedField;

    // Frame statistics since the test hook last took them, at most the last StatsKept.
    static constexpr size_t StatsKept = 600;
    std::deque<std::string> stats;

    std::function<Engine::Json()> provider;
    std::vector<std::pair<std::string, std::function<void()>>> actions;

    Engine::Vec2 ToPixels(double cssX, double cssY) const {
        double sx = width / std::max(cssWidth, 1.0), sy = height / std::max(cssHeight, 1.0);
        return Engine::Vec2(static_cast<float>(cssX * sx), static_cast<float>(height - cssY * sy));
    }

    void UpdateCanvas() {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        if (!(cw > 0) || !(ch > 0)) return; // hidden or not laid out yet: keep the last size
        double ratio = emscripten_get_device_pixel_ratio();
        if (!std::isfinite(ratio) || ratio <= 0) ratio = 1;
        ratio = std::min(ratio, Engine::WebHost::MaxPixelRatio);
        int w = std::max(1, static_cast<int>(std::lround(cw * ratio)));
        int h = std::max(1, static_cast<int>(std::lround(ch * ratio)));
        cssWidth = cw;
        cssHeight = ch;
        pixelRatio = ratio;
        bool resized = w != width || h != height;
        if (resized) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width = w;
            height = h;
        }
        Engine::Input::SetScreen(Engine::Vec2(width, height), static_cast<float>(96.0 * ratio));
        // The insets change with the window (a phone turned, a bar shown); a read each second
        // catches the rest without asking for the page's style every frame.
        if (resized || frames % 60 == 0) {
            double inset[4] = {0, 0, 0, 0};
            tumbler_safe_area(inset);
            double sx = width / cw, sy = height / ch;
            Engine::Input::SetSafeAreaInsets(
                {static_cast<float>(inset[0] * sx), static_cast<float>(inset[1] * sy),
                 static_cast<float>(inset[2] * sx), static_cast<float>(inset[3] * sy)});
        }
    }

    Engine::Renderer* GetRenderer() {
        if (!renderer && !rendererFailed) {
            renderer = Engine::CreateGlRenderer();
            rendererFailed = !renderer;
            if (rendererFailed)
                tumbler_page_error("The game cannot draw in this browser (WebGL 2 lacks what it needs).");
        }
        return renderer.get();
    }

    void StartAudio() {
        // Inside the gesture's handler, so the browser lets the AudioContext run.
        if (audioStarted) return;
        audioStarted = true;
        Engine::AudioMixer::Install(Engine::OpenALBackend::Create());
    }

    void SetAudioRunning(bool running) {
        if (!audioStarted) return;
        ALCcontext* context = alcGetCurrentContext();
        ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
        if (!device) return;
        if (running)
            emscripten_alcDeviceResumeSOFT(device);
        else
            emscripten_alcDevicePauseSOFT(device);
    }

    Engine::UI::InputField* FieldAt(Engine::Vec2 at) {
        if (!loop) return nullptr;
        Engine::SceneObject* hit = Engine::UI::UiSystem::Of(loop->GetScene()).Raycast(at);
        for (Engine::SceneObject* o = hit; o; o = o->Parent())
            if (auto* field = o->GetComponent<Engine::UI::InputField>())
                return field->IsActiveAndEnabled() && field->IsInteractable() ? field : nullptr;
        return nullptr;
    }

    void PressText(Engine::Vec2 at) { pressedField = FieldAt(at); }

    void ReleaseText(Engine::Vec2 at) {
        Engine::UI::InputField* field = FieldAt(at);
        if (field && field == pressedField.Get()) tumbler_text_focus(field->GetText().c_str());
        pressedField.Reset();
    }

    void LiftFinger(bool canceled) {
        if (fingerDown || mouseDown) {
            if (canceled)
                Engine::Input::FeedCancel();
            else
                Engine::Input::FeedPointer(false, pointer);
        }
        fingerDown = false;
        mouseDown = false;
    }

    void DrawFirstScreen() {
        if (Engine::Renderer* r = GetRenderer()) Engine::UI::DrawFrame(*firstScreen, *r, width, height);
        ++frames;
        tumbler_page_first_frame();
    }

    void MakeGame() {
        // Only these, where the browser has them (the runtime turns on none by itself); the first
        // screen needs none of them.
        EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
        for (const char* extension : kExtensions)
            emscripten_webgl_enable_extension(context, extension);
        loop = std::exchange(makeLoop, nullptr)();
        loop->GetScene().GetTime().realClock = true; // frames come from the browser's animation frames
        firstScreen.reset();
    }

    void Frame() {
        if (!loop) {
            // The first screen is up and stays on the canvas while this frame makes the game.
            MakeGame();
            return;
        }
        double now = emscripten_get_now();
        const bool first = loop->GetScene().FrameCount() == 0;
        float deltaMs = lastTime < 0 ? 1000.0f * Engine::FixedStep : static_cast<float>(now - lastTime);
        lastTime = now;
        UpdateCanvas();
        loop->Frame(deltaMs / 1000.0f);
        double drawStart = emscripten_get_now();
        if (first) firstGameMs = drawStart - now;
        if (!contextLost)
            if (Engine::Renderer* r = GetRenderer())
                Engine::UI::DrawFrame(loop->GetScene(), *r, width, height);
        if (first) firstDrawMs = emscripten_get_now() - drawStart;
        ++frames;
        timing.Add(static_cast<float>(emscripten_get_now() - now), deltaMs);
        if (frames == 1) tumbler_page_first_frame();
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

// ---------------------------------------------------------------- events

const EmscriptenTouchPoint* FindTouch(const EmscriptenTouchEvent* e, long id, bool changedOnly) {
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].identifier == id && (!changedOnly || e->touches[i].isChanged))
            return &e->touches[i];
    return nullptr;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Host& h = TheHost();
    switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        if (!h.fingerDown && !h.mouseDown) {
            for (int i = 0; i < e->numTouches; ++i) {
                if (!e->touches[i].isChanged) continue;
                h.fingerDown = true;
                h.fingerId = e->touches[i].identifier;
                h.pointer = h.ToPixels(e->touches[i].targetX, e->touches[i].targetY);
                Engine::Input::FeedPointer(true, h.pointer);
                h.PressText(h.pointer);
                break;
            }
        }
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (h.fingerDown)
            if (const EmscriptenTouchPoint* t = FindTouch(e, h.fingerId, true)) {
                h.pointer = h.ToPixels(t->targetX, t->targetY);
                Engine::Input::FeedPointer(true, h.pointer);
            }
        break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
    case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        h.StartAudio();
        if (h.fingerDown)
            if (const EmscriptenTouchPoint* t = FindTouch(e, h.fingerId, true)) {
                h.pointer = h.ToPixels(t->targetX, t->targetY);
                h.LiftFinger(type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
                if (type == EMSCRIPTEN_EVENT_TOUCHEND) h.ReleaseText(h.pointer);
            }
        break;
    default:
        break;
    }
    // Handled: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

Engine::Vec2 MouseOnCanvas(const EmscriptenMouseEvent* e) {
    double left = 0, top = 0;
    tumbler_canvas_origin(&left, &top);
    return TheHost().ToPixels(e->clientX - left, e->clientY - top);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Host& h = TheHost();
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0 || h.fingerDown || h.mouseDown) return EM_FALSE;
        h.mouseDown = true;
        h.pointer = MouseOnCanvas(e);
        Engine::Input::FeedPointer(true, h.pointer);
        h.PressText(h.pointer);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!h.mouseDown) return EM_FALSE;
        h.pointer = MouseOnCanvas(e);
        Engine::Input::FeedPointer(true, h.pointer);
        return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        h.StartAudio();
        if (e->button != 0 || !h.mouseDown) return EM_FALSE;
        h.pointer = MouseOnCanvas(e);
        h.LiftFinger(false);
        h.ReleaseText(h.pointer);
        return EM_FALSE;
    default:
        return EM_FALSE;
    }
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent*, void*) {
    TheHost().StartAudio();
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    // A drag that leaves with the focus would otherwise never end.
    TheHost().LiftFinger(true);
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Host& h = TheHost();
    h.hidden = e->hidden;
    Engine::WebServices::SetPageHidden(e->hidden);
    if (e->hidden) {
        h.LiftFinger(true);
        h.SetAudioRunning(false);
    } else {
        // The frames stopped while hidden; the time away is not one long frame.
        h.lastTime = -1;
        h.SetAudioRunning(true);
    }
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
    Host& h = TheHost();
    h.contextLost = true;
    Engine::Log::Warning("web: the WebGL context was lost; drawing stops until the browser restores it");
    return EM_TRUE; // lets the browser restore it
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    Host& h = TheHost();
    // Every GL object of the old renderer is gone with the old context: start a new one.
    h.renderer.reset();
    h.rendererFailed = false;
    h.contextLost = false;
    Engine::Log::Info("web: the WebGL context is back");
    return EM_TRUE;
}

void OnFrame() {
    TheHost().Frame();
}

const char* PhaseName(Engine::Input::Phase phase) {
    switch (phase) {
    case Engine::Input::Phase::None:
        return "None";
    case Engine::Input::Phase::Began:
        return "Began";
    case Engine::Input::Phase::Moved:
        return "Moved";
    case Engine::Input::Phase::Stationary:
        return "Stationary";
    case Engine::Input::Phase::Ended:
        return "Ended";
    case Engine::Input::Phase::Canceled:
        return "Canceled";
    }
    return "None";
}

} // namespace

// ---------------------------------------------------------------- the page's test hook

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tumbler_hook_state() {
    static std::string text;
    text = Engine::WebHost::State().dump(-1, ' ', false, Engine::Json::error_handler_t::replace);
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tumbler_hook_actions() {
    static std::string text;
    text = Engine::WebHost::ActionNames().dump();
    return text.c_str();
}

// The frame statistics records finished since the last call, as JSON lines (oldest first).
EMSCRIPTEN_KEEPALIVE const char* tumbler_hook_stats() {
    static std::string text;
    text = Engine::WebHost::TakeStats();
    return text.c_str();
}

// From the page's text input: `backspaces` characters taken away at the end, then `text` typed.
EMSCRIPTEN_KEEPALIVE void tumbler_text_edit(int backspaces, const char* text) {
    for (int i = 0; i < backspaces && i < 4096; ++i)
        Engine::UI::KeyboardFeed::FeedKey(Engine::UI::KeyboardFeed::Key::Backspace);
    if (text && *text) Engine::UI::KeyboardFeed::FeedText(text);
}

// From the page's text input: 1 Enter (done typing), 2 the input lost the focus.
EMSCRIPTEN_KEEPALIVE void tumbler_text_key(int key) {
    using Key = Engine::UI::KeyboardFeed::Key;
    Engine::UI::KeyboardFeed::FeedKey(key == 1 ? Key::Enter : Key::Escape);
}

EMSCRIPTEN_KEEPALIVE int tumbler_hook_act(int index) {
    Engine::Json names = Engine::WebHost::ActionNames();
    if (index < 0 || index >= static_cast<int>(names.size())) return 0;
    return Engine::WebHost::RunAction(names[index].get<std::string>()) ? 1 : 0;
}

} // extern "C"

namespace Engine {

int WebHost::Run(DetachedGame game) {
    Host& h = TheHost();
    h.firstScreen = std::move(game.firstScreen);
    h.makeLoop = std::move(game.makeLoop);
    AppInfo::SetWindowShown(true); // the page is the window
    h.runAt = emscripten_get_now();
    FrameStats::SetSink([](const FrameStats& f) {
        Host& host = TheHost();
        if (host.stats.size() >= Host::StatsKept) host.stats.pop_front();
        host.stats.push_back(f.ToJson());
    });
    if (!glfwInit()) {
        Log::Error("web: GLFW could not start");
        tumbler_page_error("The game cannot start in this browser.");
        return 1;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // WebGL's own anti-aliasing (the browser resolves it) when the level in force asks for it.
    glfwWindowHint(GLFW_SAMPLES, QualitySettings::Current().antiAliasing > 0 ? 4 : 0);
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    h.window = glfwCreateWindow(std::max(1, static_cast<int>(cw)), std::max(1, static_cast<int>(ch)),
                                "Tumbler Rush", nullptr, nullptr);
    if (!h.window) {
        Log::Error("web: no WebGL 2 context");
        tumbler_page_error("This browser cannot run the game: WebGL 2 is not available.");
        return 1;
    }
    glfwMakeContextCurrent(h.window);
    StartGlPrograms();
    h.UpdateCanvas();

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, OnContextRestored);

    // A field that asks for the keyboard outside a tap (a tab opened by a button) gets the page's
    // input too; desktop browsers take it, phones may keep their keyboard closed until a tap.
    UI::KeyboardFeed::OnKeyboardRequested().Add(
        &h, [](const std::string& text) { tumbler_text_focus(text.c_str()); });
    UI::KeyboardFeed::OnKeyboardClosed().Add(&h, [] { tumbler_text_blur(); });

    // The first screen now, in this task: the page shows it with its next frame. Without one the
    // game is made at once and its first frame is the first drawn.
    if (h.firstScreen)
        h.DrawFirstScreen();
    else
        h.MakeGame();
    // Frames come from the browser's animation frames; this returns at once and the page keeps
    // the game running after main returns.
    emscripten_set_main_loop(OnFrame, 0, 0);
    return 0;
}

void WebHost::SetStateProvider(std::function<Json()> provider) {
    TheHost().provider = std::move(provider);
}

void WebHost::AddAction(std::string name, std::function<void()> action) {
    auto& actions = TheHost().actions;
    for (auto& [existing, run] : actions)
        if (existing == name) {
            run = std::move(action);
            return;
        }
    actions.emplace_back(std::move(name), std::move(action));
}

Json WebHost::State() {
    Host& h = TheHost();
    Json state = h.provider ? h.provider() : Json::object();
    if (!state.is_object()) state = Json::object();
    int n = h.timing.filled;
    state["frames"] = h.loop ? h.loop->GetScene().FrameCount() : 0; // the game's, as a replay counts them
    state["frameWorkMs"] = Timing::Mean(h.timing.work, n);
    state["frameWorkMaxMs"] = Timing::Max(h.timing.work, n);
    state["frameIntervalMs"] = Timing::Mean(h.timing.delta, n);
    state["startup"] = {
        {"hostStartMs", h.runAt}, {"firstGameMs", h.firstGameMs}, {"firstDrawMs", h.firstDrawMs}};
    state["canvas"] = {h.width, h.height};
    Input::Insets safe = Input::SafeAreaInsets();
    state["safeArea"] = {
        {"left", safe.left}, {"bottom", safe.bottom}, {"right", safe.right}, {"top", safe.top}};
    state["pixelRatio"] = h.pixelRatio;
    state["dpi"] = Input::ScreenDpi();
    Vec2 touch = Input::TouchPosition();
    state["touch"] = {{"count", Input::TouchCount()},
                      {"phase", PhaseName(Input::TouchPhase())},
                      {"x", touch.x},
                      {"y", touch.y}};
    state["audio"] = AudioMixer::Backend().Name();
    char* audioState = tumbler_audio_state();
    state["audioState"] = audioState ? audioState : "";
    std::free(audioState);
    state["hidden"] = h.hidden;
    state["muted"] = DeviceMute::Current().IsMuted();
    state["contextLost"] = h.contextLost;
    // Buttons a finger can press now, with their rectangles in CSS pixels from the canvas's
    // top-left corner, so tests tap the real buttons.
    Json buttons = Json::array();
    if (h.loop)
        for (UI::Button* button : h.loop->GetScene().FindComponents<UI::Button>()) {
            if (!button->IsInteractable()) continue;
            auto* rect = button->GetObject().GetComponent<UI::RectTransform>();
            if (!rect) continue;
            Json box = CssBox(*rect);
            if (box.is_null()) continue;
            box["name"] = button->GetObject().Name();
            box["path"] = button->GetObject().Path();
            buttons.push_back(std::move(box));
        }
    state["buttons"] = std::move(buttons);
    // Text fields on screen, the same way, with what they hold.
    Json inputs = Json::array();
    if (h.loop && h.width > 0 && h.height > 0) {
        double sx = h.cssWidth / h.width, sy = h.cssHeight / h.height;
        for (UI::InputField* field : h.loop->GetScene().FindComponents<UI::InputField>()) {
            auto* rect = field->GetObject().GetComponent<UI::RectTransform>();
            if (!rect) continue;
            auto corners = rect->WorldCorners();
            inputs.push_back({{"name", field->GetObject().Name()},
                              {"path", field->GetObject().Path()},
                              {"x", corners[0].x * sx},
                              {"y", (h.height - corners[2].y) * sy},
                              {"width", (corners[2].x - corners[0].x) * sx},
                              {"height", (corners[2].y - corners[0].y) * sy},
                              {"text", field->GetText()},
                              {"focused", field->IsFocused()}});
        }
    }
    state["inputs"] = std::move(inputs);
    state["renderer"] = h.renderer ? std::string(h.renderer->Name()) : std::string();
    return state;
}

std::string WebHost::TakeStats() {
    std::string text;
    for (const std::string& line : TheHost().stats)
        text += line + "\n";
    TheHost().stats.clear();
    return text;
}

void WebHost::Download(const std::string& fileName, const std::string& text) {
    tumbler_download(fileName.c_str(), text.c_str());
}

Json WebHost::CssBox(const UI::RectTransform& rect) {
    Host& h = TheHost();
    if (h.width <= 0 || h.height <= 0) return Json();
    double sx = h.cssWidth / h.width, sy = h.cssHeight / h.height;
    auto corners = rect.WorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {
        {"x", x0 * sx}, {"y", (h.height - y1) * sy}, {"width", (x1 - x0) * sx}, {"height", (y1 - y0) * sy}};
}

bool WebHost::RunAction(const std::string& name) {
    for (auto& [existing, run] : TheHost().actions)
        if (existing == name) {
            if (run) run();
            return true;
        }
    return false;
}

Json WebHost::ActionNames() {
    Json names = Json::array();
    for (auto& [name, run] : TheHost().actions)
        names.push_back(name);
    return names;
}

} // namespace Engine
