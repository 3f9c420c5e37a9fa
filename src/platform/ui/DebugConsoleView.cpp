/*
 * Builds and drives the debug console: opening it creates or reuses one canvas per scene, stops
 * game time and shows the list of titles. The view keeps little state, chiefly the page name and
 * the last message; Rebuild throws the panel away and makes a new one from these and from what
 * DebugConsole holds at that moment. Button presses change an option or the page and then call
 * Rebuild, so the labels follow the real values. Closing merely deactivates the object, and
 * OnDisable gives the time scale back.
 */
#include "platform/ui/DebugConsoleView.h"

#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Statics.h"
#include "platform/services/DebugConsole.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFactory.h"

#include <cmath>
#include <cstdio>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::DebugConsoleView, "DebugConsoleView")

void DebugConsoleView::Reflect(TypeBuilder<DebugConsoleView>&) {}

namespace {
constexpr int ConsoleOrder = 32000; // above every screen of the game
constexpr float RowHeight = Style::MinButtonHeight;

// Floats print with two decimals, 0.5 as "0.50", and snprintf cuts longer text to the buffer. The
// last std::get relies on the value being a float once bool and int are ruled out.
std::string ValueText(const DebugOptionSet::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "on" : "off";
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(std::get<float>(v)));
    return buf;
}
} // namespace

namespace {
// Holds the permission flag, off until SetAllowed turns it on. Open and Toggle do not consult it,
// so a caller bound by it has to ask IsAllowed first.
bool& Allowed() {
    static bool allowed = false;
    return allowed;
}
} // namespace

TR_STATIC_RESET([] { Allowed() = false; })

void DebugConsoleView::SetAllowed(bool allowed) {
    Allowed() = allowed;
}
bool DebugConsoleView::IsAllowed() {
    return Allowed();
}

// A closed console stays in the scene, so the result may be a hidden one; IsOpen therefore checks
// activity separately.
DebugConsoleView* DebugConsoleView::Find(Scene& scene) {
    return scene.FindComponent<DebugConsoleView>(true);
}

bool DebugConsoleView::IsOpen(Scene& scene) {
    DebugConsoleView* v = Find(scene);
    return v && v->GetObject().ActiveInHierarchy();
}

void DebugConsoleView::Open(Scene& scene) {
    DebugConsoleView* view = Find(scene);
    if (!view) {
        Canvas& canvas = UiFactory::CreateCanvas(scene, "DebugConsole", ConsoleOrder);
        view = &canvas.GetObject().AddComponent<DebugConsoleView>();
    }
    // A negative saved scale means not paused yet. Without this test a second Open would save the
    // 0 set by the first, and closing would leave the game frozen.
    if (view->_pausedTimeScale < 0) {
        Time& time = scene.GetTime();
        view->_pausedTimeScale = time.timeScale;
        time.timeScale = 0;
        Log::Info("Debug console: open, the game is paused");
    }
    view->GetObject().SetActive(true);
    // Opening starts at the titles, whatever page was shown before.
    view->ShowTitles();
}

void DebugConsoleView::Close(Scene& scene) {
    // Restoring game time is left to OnDisable, so it also happens when the object is disabled
    // some other way.
    if (DebugConsoleView* v = Find(scene)) v->GetObject().SetActive(false);
}

void DebugConsoleView::Toggle(Scene& scene) {
    if (IsOpen(scene))
        Close(scene);
    else
        Open(scene);
}

void DebugConsoleView::OnDisable() {
    // Game time goes on as it was, unless something else changed it meanwhile.
    Time& time = GetScene().GetTime();
    // If the console opened at scale 1 and something has since set 0.5, the 0.5 stays. Resetting
    // the saved value to -1 lets the next Open pause again.
    if (_pausedTimeScale >= 0 && time.timeScale == 0) time.timeScale = _pausedTimeScale;
    _pausedTimeScale = -1;
}

void DebugConsoleView::OnUpdate() {
    Text* stats = _stats.Get();
    if (!stats) return;
    // Counts unscaled time, because the scaled clock stands still while the console is open.
    _statsAge += GetScene().GetTime().unscaledDeltaTime;
    if (_statsAge < StatsRefreshSeconds) return;
    _statsAge = 0;
    stats->SetText(FrameStats::Last().Summary());
}

// The last message is not cleared on a page change, so an error stays readable until another
// option reports.
void DebugConsoleView::ShowTitles() {
    _page.clear();
    Rebuild();
}

void DebugConsoleView::ShowOptions(const std::string& title) {
    _page = title;
    Rebuild();
}

void DebugConsoleView::Rebuild() {
    SceneObject& root = GetObject();
    // The old panel may still be found by name after its destruction is requested. Renaming it
    // leaves "Panel" to the new one, so the next rebuild finds the right object.
    if (SceneObject* old = root.Find("Panel"))
        if (!old->IsDestroyRequested()) {
            old->SetName("Panel (old)");
            GetScene().Destroy(*old);
        }

    // A dim cover that catches every press, and the panel on it.
    RectTransform& panelRoot = UiFactory::CreateStretched(root, "Panel");
    Image& dim = panelRoot.GetObject().AddComponent<Image>();
    dim.color = Style::Dim;
    Image& panel =
        UiFactory::CreatePanel(panelRoot.GetObject(), "Box", {0, 0}, Style::PanelTint, Style::PanelRadius);
    RectTransform* box = panel.GetRectTransform();
    box->SetAnchors({0, 0}, {1, 1});
    box->SetOffsetMin({40, Style::SafeMargin + 20});
    box->SetOffsetMax({-40, -(Style::SafeMargin + 20)});

    std::string heading = _page.empty() ? "Debug" : _page;
    Text& title = UiFactory::CreateText(panel.GetObject(), "Title", heading, 64, {0, RowHeight});
    RectTransform* tr = title.GetRectTransform();
    tr->SetAnchors({0, 1}, {1, 1});
    tr->SetPivot({0.5f, 1});
    tr->SetOffsetMin({40, -RowHeight - 20});
    // The 300 units kept free on the right hold the Close button, 240 wide and 20 from the edge,
    // plus a gap of 40.
    tr->SetOffsetMax({-300, -20});
    title.alignment = TextAnchor::MiddleLeft;
    title.bestFit = true;
    title.maxSize = 64;
    title.wrap = false;

    Scene* scene = &GetScene();
    Button& close = UiFactory::CreateButton(panel.GetObject(), "Close", "Close", {240, RowHeight});
    RectTransform* cr = close.GetObject().GetComponent<RectTransform>();
    cr->SetAnchors({1, 1}, {1, 1});
    cr->SetPivot({1, 1});
    cr->SetAnchoredPosition({-20, -20});
    close.onClick.Add(this, [scene] { Close(*scene); });

    // The list scrolls inside a masked view.
    RectTransform& view = UiFactory::CreateRect(panel.GetObject(), "View");
    view.SetAnchors({0, 0}, {1, 1});
    // The lower edge at 260 clears the frame statistics, which reach from 170 to 250, and the
    // message below them, from 20 to 160.
    view.SetOffsetMin({20, 260});
    view.SetOffsetMax({-20, -RowHeight - 40});
    // Invisible, but it gives the pointer something to hit between the rows, so a drag can begin
    // there too.
    Image& catcher = view.GetObject().AddComponent<Image>();
    catcher.color = Color(0, 0, 0, 0);
    view.GetObject().AddComponent<RectMask>();
    RectTransform& content = UiFactory::CreateRect(view.GetObject(), "Content");
    // Anchored and pivoted at the top, so the content grows downwards as the fitter sets its
    // height from the rows.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& column = content.GetObject().AddComponent<VerticalLayoutGroup>();
    column.spacing = 16;
    column.childForceExpandHeight = false;
    column.childControlHeight = true;
    content.GetObject().AddComponent<ContentSizeFitter>().verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = view.GetObject().AddComponent<ScrollRect>();
    scroll.content = Ref<RectTransform>(&content);
    scroll.horizontal = false;

    // This helper and the next capture local variables by reference, so they may be used only
    // while Rebuild runs. Click handlers, which run later, capture copies instead.
    auto row = [&](const std::string& name) -> SceneObject& {
        RectTransform& r = UiFactory::CreateRect(content.GetObject(), name, {0, RowHeight});
        r.GetObject().AddComponent<LayoutElement>().preferredHeight = RowHeight;
        return r.GetObject();
    };
    auto button = [&](SceneObject& parent, const std::string& label, Color color, Vec2 anchorMin,
                      Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) -> Button& {
        // The label doubles as the object's name.
        Button& b = UiFactory::CreateButton(parent, label, label, {0, RowHeight}, color);
        RectTransform* r = b.GetObject().GetComponent<RectTransform>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetOffsetMin(offsetMin);
        r->SetOffsetMax(offsetMax);
        return b;
    };

    if (_page.empty()) {
        auto titles = DebugConsole::Titles();
        if (titles.empty()) {
            Text& none = UiFactory::CreateText(row("None"), "Label", "No debug options", 44, {0, 0});
            none.GetRectTransform()->Stretch();
        }
        for (const std::string& t : titles) {
            Button& b = button(row(t), t, Style::Accent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            // The title is captured by value, since the list it comes from is gone by the time of
            // the press.
            b.onClick.Add(this, [this, t] { ShowOptions(t); });
        }
    } else if (DebugOptionSet* set = DebugConsole::Find(_page)) {
        Button& back = button(row("Back"), "Back", Style::TextDark, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        back.onClick.Add(this, [this] { ShowTitles(); });
        for (const DebugOptionSet::Entry& e : set->List()) {
            SceneObject& r = row(e.name);
            // Copies for the handlers below: by the time of a press the entry may no longer exist
            // and _page may have changed.
            std::string name = e.name;
            std::string page = _page;
            // A success empties the message and so clears an earlier error. Handlers call this
            // before Rebuild, which creates the text that shows it.
            auto report = [this](const DebugOptionSet::Result& result) {
                _message = result.ok ? std::string() : result.error;
            };
            if (e.kind == DebugOptionSet::Kind::Action) {
                Button& b = button(r, name, Style::Accent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
                b.onClick.Add(this, [this, name, page, report] {
                    // The set is looked up again by title, not kept as a pointer, because it may
                    // have been removed since the page was built. In that case Rebuild reports the
                    // missing set.
                    if (DebugOptionSet* s = DebugConsole::Find(page)) report(s->Run(name));
                    Rebuild();
                });
                continue;
            }
            auto got = set->Get(name);
            // An option that cannot be read still gets its row, with "?" as the value.
            std::string value = got && got.value ? ValueText(*got.value) : "?";
            if (e.kind == DebugOptionSet::Kind::Bool) {
                Button& b = button(r, name + ": " + value, Style::Positive, {0, 0}, {1, 1}, {0, 0}, {0, 0});
                b.onClick.Add(this, [this, name, page, report] {
                    if (DebugOptionSet* s = DebugConsole::Find(page)) {
                        // Flips the value as it is now, not as the label showed it. A value that
                        // cannot be read counts as off, so the press asks for on.
                        auto now = s->Get(name);
                        bool on = now && now.value && std::holds_alternative<bool>(*now.value) &&
                                  std::get<bool>(*now.value);
                        report(s->Set(name, !on));
                    }
                    Rebuild();
                });
                continue;
            }
            // Integers, properties and floats step down and up.
            Text& label = UiFactory::CreateText(r, "Label", name + ": " + value, 44, {0, 0});
            RectTransform* lr = label.GetRectTransform();
            lr->SetAnchors({0, 0}, {1, 1});
            lr->SetOffsetMin({20, 0});
            lr->SetOffsetMax({-340, 0});
            label.alignment = TextAnchor::MiddleLeft;
            label.bestFit = true;
            label.maxSize = 44;
            label.wrap = false;
            for (int sign : {-1, 1}) {
                // Measured from the row's right edge, "-" covers -320 to -170 and "+" covers -160
                // to -10. The label ends at -340, which leaves a gap of 20.
                float x0 = sign < 0 ? -320.0f : -160.0f;
                Button& b =
                    button(r, sign < 0 ? "-" : "+", Style::Accent, {1, 0}, {1, 1}, {x0, 0}, {x0 + 150, 0});
                b.onClick.Add(this, [this, name, page, sign, report] {
                    if (DebugOptionSet* s = DebugConsole::Find(page)) {
                        auto now = s->Get(name);
                        if (now && now.value) {
                            // The type held now decides the step: an int moves by 1, a float by
                            // 0.1, so 0.50 becomes 0.60 on "+". A failed read is reported as the
                            // message instead.
                            if (auto* i = std::get_if<int>(&*now.value))
                                report(s->Set(name, *i + sign));
                            else if (auto* f = std::get_if<float>(&*now.value))
                                report(s->Set(name, *f + 0.1f * static_cast<float>(sign)));
                        } else {
                            report(now);
                        }
                    }
                    Rebuild();
                });
            }
        }
    } else {
        // Set before the message text is created further down, so this same rebuild shows it. The
        // page then has no Back row; closing and opening again leads to the titles.
        _message = "the options \"" + _page + "\" are gone";
    }

    // What the last frame cost, refreshed while the console is open.
    Text& stats = UiFactory::CreateText(panel.GetObject(), "FrameStats", "", 30, {0, 80}, Style::TextDark);
    RectTransform* sr = stats.GetRectTransform();
    sr->SetAnchors({0, 0}, {1, 0});
    sr->SetPivot({0.5f, 0});
    sr->SetOffsetMin({40, 170});
    sr->SetOffsetMax({-40, 250});
    stats.alignment = TextAnchor::MiddleLeft;
    // Points OnUpdate at the new label, as the previous one goes away with the old panel.
    _stats = Ref<Text>(&stats);
    // Starts at the full interval, so the next update fills the empty label at once instead of
    // half a second later.
    _statsAge = StatsRefreshSeconds;

    Text& message =
        UiFactory::CreateText(panel.GetObject(), "Message", _message, 40, {0, 140}, Rgb(0xD03030));
    RectTransform* mr = message.GetRectTransform();
    mr->SetAnchors({0, 0}, {1, 0});
    mr->SetPivot({0.5f, 0});
    mr->SetOffsetMin({40, 20});
    mr->SetOffsetMax({-40, 160});
}

} // namespace Engine::UI
