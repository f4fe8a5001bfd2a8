// A window's life: loaded from its form, shown, hidden, unloaded; and the
// program's end.
#include "forms/FormLayer.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "forms/Centring.h"
#include "forms/ControlDescription.h"
#include "forms/DisabledWindows.h"
#include "forms/MessageBoxes.h"
#include "text/CodePage.h"

namespace qinvara::forms {

// A modal window's load while its loader waits: the windows disabled under
// it, and the wait that ends when it goes.
struct ModalLoad {
    DisabledWindows others;
    ModalWait wait;
};

FormLayer::FormLayer(Platform& platform) : platform_(platform) { platform_.SetListener(this); }

FormLayer::~FormLayer() { platform_.SetListener(nullptr); }

WindowInstance& FormLayer::Require(WindowName name) const {
    WindowInstance* w = windows_.Find(name);
    if (w == nullptr) {
        forms::FailFatally(platform_, "The window \"" + std::string(name.text) +
                                          "\" is used while it is not loaded.");
    }
    return *w;
}

bool FormLayer::IsLoaded(WindowName window) const { return windows_.Find(window) != nullptr; }

ControlRef FormLayer::Locate(WindowName window, std::string_view control) {
    WindowInstance& w = Require(window);
    std::optional<std::size_t> index = w.Named(control);
    if (!index) {
        FailFatally("The window \"" + std::string(window.text) + "\" has no control \"" +
                    std::string(control) + "\".");
    }
    return ControlRef(windows_, platform_, w.id, *index);
}

// ---- loading ----------------------------------------------------------------

std::uint64_t FormLayer::Load(const Form& form, bool owned, bool& broughtForward) {
    broughtForward = false;
    if (WindowInstance* existing = windows_.Find(form.window.name)) {
        if (!existing->pendingUnload) {
            platform_.ActivateWindow(existing->native);
            broughtForward = true;
            return 0;
        }
        // A window waiting to be unloaded goes now, before its new instance.
        existing->pendingUnload = false;
        Destroy(existing->id);
    }
    std::uint64_t id = Create(form, owned);
    if (id == 0) return 0;
    Raise(id, {}, Event::Created);
    // Position and size changed would be raised here; nothing binds them.
    WindowInstance* w = windows_.FindById(id);
    if (w != nullptr && w->firstShowOutstanding) Show(*w);
    return id;
}

bool FormLayer::LoadWindow(const Form& form) {
    bool broughtForward = false;
    // Only a window that shows in the taskbar stands without the owner.
    return Load(form, !form.window.showInTaskbar, broughtForward) != 0 || broughtForward;
}

ModalResult FormLayer::Exec(const Form& form) {
    bool broughtForward = false;
    const std::uint64_t id = Load(form, true, broughtForward);
    if (broughtForward) return ModalResult::BroughtForward;
    if (id == 0) return ModalResult::NotShown;
    WindowInstance* w = windows_.FindById(id);
    // Gone already: closed while it was made or shown.
    if (w == nullptr) return ModalResult::Closed;
    ModalLoad load{DisabledWindows(platform_, windows_, w), ModalWait(platform_.NewLoop())};
    w->modal = &load;
    // Destroy gives the windows their states back, ends the wait and
    // forgets it.
    return load.wait.Exec();
}

void FormLayer::BringForward(const Launch& launch) {
    // The latest window the user can work in: a modal one disables those
    // under it. Under a message box every window is disabled: the latest shown.
    WindowInstance* current = nullptr;
    bool currentEnabled = false;
    for (const auto& w : windows_.All()) {
        if (w->pendingUnload || !w->visible) continue;
        const bool enabled = platform_.IsWindowEnabled(w->native);
        if (current == nullptr || enabled || !currentEnabled) {
            current = w.get();
            currentEnabled = enabled;
        }
    }
    platform_.ComeForward(current != nullptr ? current->native : NativeWindow::None, launch);
}

std::uint64_t FormLayer::Create(const Form& form, bool owned) {
    NativeWindow native = platform_.CreateWindow(form.window, owned);
    if (native == NativeWindow::None) return 0;
    auto w = std::make_unique<WindowInstance>();
    w->id = windows_.NewId();
    w->form = &form;
    w->native = native;
    // The design-time flag decides the first show, whatever Created writes.
    w->firstShowOutstanding = form.window.visible;
    w->controls.reserve(form.controls.size());
    for (const ControlSpec& design : form.controls) {
        NativeControl c = platform_.CreateControl(native, design);
        w->controls.push_back(
            {.design = &design, .native = c, .visible = design.visible, .at = design.at});
        if (design.traits().shown) DescribeControl(platform_, form, w->controls.back());
    }
    for (const ControlInstance& c : w->controls) {
        if (c.visible && c.design->traits().shown) platform_.SetControlVisible(c.native, true);
    }
    // A view's own page is started, not awaited, once every control of the
    // window exists; the platforms load only what they are told to.
    for (const ControlInstance& c : w->controls) {
        if (const auto* view = std::get_if<WebViewProps>(&c.design->props);
            view != nullptr && !view->address.empty()) {
            platform_.LoadAddress(c.native, view->address);
        }
    }
    if (form.window.startCentred) {
        ScreenSize screen = platform_.PrimaryScreen();
        platform_.MoveWindow(native, screen.x + CentredOrigin(screen.width, form.window.width),
                             screen.y + CentredOrigin(screen.height, form.window.height));
    }
    std::uint64_t id = w->id;
    windows_.Add(std::move(w));
    // Timers whose form gives them a period run from creation.
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const auto* timer = std::get_if<TimerProps>(&form.controls[i].props);
        if (timer != nullptr && timer->period != 0)
            TimerRef(ControlRef(windows_, platform_, id, i)).SetPeriod(timer->period);
    }
    return id;
}

void FormLayer::Show(WindowInstance& window) {
    window.firstShowOutstanding = false;
    window.visible = true;
    platform_.ShowWindow(window.native);
    PlaceFocus(window);
}

// ---- showing and hiding ------------------------------------------------------

bool FormLayer::IsVisible(WindowName window) const { return Require(window).visible; }

void FormLayer::SetVisible(WindowName window, bool visible) {
    WindowInstance& w = Require(window);
    if (visible) {
        Show(w);
    } else {
        w.visible = false;
        platform_.HideWindow(w.native);
    }
}

bool FormLayer::IsEnabled(WindowName window) const {
    return platform_.IsWindowEnabled(Require(window).native);
}

void FormLayer::Minimize(WindowName window) { platform_.MinimizeWindow(Require(window).native); }

// ---- unloading and ending -------------------------------------------------------

void FormLayer::UnloadWindow(WindowName window) {
    WindowInstance* w = windows_.Find(window);
    if (w == nullptr) return;
    w->pendingUnload = true;
    std::uint64_t id = w->id;
    platform_.Post([this, id] { TakeUnload(id); });
}

void FormLayer::TakeUnload(std::uint64_t id) {
    WindowInstance* w = windows_.FindById(id);
    // Gone already (a close request came first), or loaded afresh meanwhile.
    if (w == nullptr || !w->pendingUnload) return;
    w->pendingUnload = false;
    Destroy(id);
}

void FormLayer::Destroy(std::uint64_t id) {
    WindowInstance* w = windows_.FindById(id);
    if (w == nullptr) return;
    if (w->modal != nullptr) w->modal->others.Restore();
    platform_.HideWindow(w->native);
    w->visible = false;
    Raise(id, {}, Event::WillBeDestroyed);
    w = windows_.FindById(id);
    if (w == nullptr) return;
    for (const ControlInstance& c : w->controls) {
        if (c.period > 0) platform_.StopTimer(c.native);
    }
    platform_.DestroyWindow(w->native);
    if (ModalLoad* modal = w->modal) modal->wait.End(ModalResult::Closed);
    windows_.Remove(id);
    if (windows_.Empty() && mainLoop_) mainLoop_->Quit();
}

int FormLayer::Run() {
    if (!windows_.Empty()) {
        mainLoop_ = platform_.NewLoop();
        mainLoop_->Run();
        mainLoop_.reset();
    }
    windows_.Clear();
    if (exitRoutine_) std::exchange(exitRoutine_, nullptr)();
    return 0;
}

void FormLayer::EndProgram(int code) {
    // The exit routine removes folders the engine's processes write to.
    platform_.EndEngineProcesses();
    if (exitRoutine_) std::exchange(exitRoutine_, nullptr)();
    platform_.Exit(code);
    std::abort();  // Exit does not return
}

// ---- boxes ----------------------------------------------------------------------------------

void FormLayer::ShowMessage(const Text& text, const Text& caption) {
    ExecMessageBox(platform_, windows_, HandlerMessage(text, caption));
}

void FormLayer::OpenUrl(const Text& address) { OpenInBrowser(ToUtf8(address)); }

void FormLayer::OpenInBrowser(const std::string& utf8Address) {
    if (!platform_.OpenUrl(utf8Address))
        ExecMessageBox(platform_, windows_, AddressToCopy(utf8Address));
}

}  // namespace qinvara::forms
