#include "forms/FormLayer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "forms/Accessible.h"
#include "forms/Centring.h"
#include "forms/ImageButton.h"
#include "forms/KeyCodes.h"
#include "text/CodePage.h"

namespace qinvara::forms {

struct FormLayer::ControlInstance {
    const ControlSpec* design;
    NativeControl native;
    bool visible;
    Bounds at;
    int period = 0;  // timers
    ImageButtonState button;
};

struct FormLayer::WindowInstance {
    std::uint64_t id;
    const Form* form;
    NativeWindow native = NativeWindow::None;
    bool pendingUnload = false;
    bool firstShowOutstanding = false;
    bool visible = false;
    NativeControl rememberedFocus = NativeControl::None;
    // What a modal window disabled, and the loop its loader waits in.
    SavedStates disabled;
    EventLoop* wait = nullptr;
    std::vector<ControlInstance> controls;

    // The control's place in `controls`, or none.
    std::optional<std::size_t> Named(std::string_view name) const {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (controls[i].design->name == name) return i;
        }
        return std::nullopt;
    }
};

FormLayer::FormLayer(Platform& platform) : platform_(platform) { platform_.SetListener(this); }

FormLayer::~FormLayer() { platform_.SetListener(nullptr); }

// ---- finding instances ------------------------------------------------------

FormLayer::WindowInstance* FormLayer::Find(WindowName name) const {
    for (const auto& w : windows_) {
        if (w->form->window.name == name) return w.get();
    }
    return nullptr;
}

FormLayer::WindowInstance* FormLayer::FindById(std::uint64_t id) const {
    for (const auto& w : windows_) {
        if (w->id == id) return w.get();
    }
    return nullptr;
}

FormLayer::WindowInstance* FormLayer::FindByNative(NativeWindow window) const {
    for (const auto& w : windows_) {
        if (w->native == window) return w.get();
    }
    return nullptr;
}

FormLayer::WindowInstance& FormLayer::Require(WindowName name) const {
    WindowInstance* w = Find(name);
    if (w == nullptr) {
        const_cast<FormLayer*>(this)->FailFatally("The window \"" + std::string(name.text) +
                                                  "\" is used while it is not loaded.");
    }
    return *w;
}

FormLayer::ControlInstance* FormLayer::FindControl(NativeControl control,
                                                   WindowInstance** owner) const {
    if (control == NativeControl::None) return nullptr;
    for (const auto& w : windows_) {
        for (auto& c : w->controls) {
            if (c.native == control) {
                if (owner != nullptr) *owner = w.get();
                return &c;
            }
        }
    }
    return nullptr;
}

bool FormLayer::IsLoaded(WindowName window) const { return Find(window) != nullptr; }

// ---- loading ----------------------------------------------------------------

bool FormLayer::LoadWindow(const Form& form, bool modal) {
    if (WindowInstance* existing = Find(form.window.name)) {
        if (!existing->pendingUnload) {
            platform_.ActivateWindow(existing->native);
            return true;
        }
        // A window waiting to be unloaded goes now, before its new instance.
        existing->pendingUnload = false;
        Destroy(existing->id);
    }
    // Only a window that shows in the taskbar stands without the owner.
    std::uint64_t id = Create(form, modal || !form.window.showInTaskbar);
    if (id == 0) return false;
    Raise(id, {}, Event::Created);
    // Position and size changed would be raised here; nothing binds them.
    WindowInstance* w = FindById(id);
    if (w != nullptr && w->firstShowOutstanding) Show(*w);
    if (!modal) return true;
    w = FindById(id);
    if (w == nullptr) return true;
    w->disabled = DisableAllBut(w);
    std::unique_ptr<EventLoop> loop = platform_.NewLoop();
    w->wait = loop.get();
    loop->Run();
    // Destroy has quit the loop and forgotten it.
    return true;
}

void FormLayer::BringForward() {
    // The latest window the user can work in: a modal one disables those
    // under it. Under a message box every window is disabled: the latest shown.
    WindowInstance* current = nullptr;
    bool currentEnabled = false;
    for (const auto& w : windows_) {
        if (w->pendingUnload || !w->visible) continue;
        const bool enabled = platform_.IsWindowEnabled(w->native);
        if (current == nullptr || enabled || !currentEnabled) {
            current = w.get();
            currentEnabled = enabled;
        }
    }
    if (current != nullptr) platform_.ActivateWindow(current->native);
}

std::uint64_t FormLayer::Create(const Form& form, bool owned) {
    NativeWindow native = platform_.CreateWindow(form.window, owned);
    if (native == NativeWindow::None) return 0;
    auto w = std::make_unique<WindowInstance>();
    w->id = nextId_++;
    w->form = &form;
    w->native = native;
    // The design-time flag decides the first show, whatever Created writes.
    w->firstShowOutstanding = form.window.visible;
    w->controls.reserve(form.controls.size());
    for (const ControlSpec& design : form.controls) {
        NativeControl c = platform_.CreateControl(native, design);
        w->controls.push_back(
            {.design = &design, .native = c, .visible = design.visible, .at = design.at});
        if (design.kind() != ControlKind::Timer) Describe(w->controls.back(), form);
    }
    for (const ControlInstance& c : w->controls) {
        if (c.visible && c.design->kind() != ControlKind::Timer)
            platform_.SetControlVisible(c.native, true);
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
    windows_.push_back(std::move(w));
    // Timers whose form gives them a period run from creation.
    for (const ControlSpec& design : form.controls) {
        if (design.kind() == ControlKind::Timer) {
            int period = std::get<TimerProps>(design.props).period;
            if (period != 0)
                ControlRef(*this, id, *FindById(id)->Named(design.name)).SetPeriod(period);
        }
    }
    return id;
}

void FormLayer::Show(WindowInstance& window) {
    window.firstShowOutstanding = false;
    window.visible = true;
    platform_.ShowWindow(window.native);
    PlaceFocus(window);
}

FormLayer::SavedStates FormLayer::DisableAllBut(const WindowInstance* keep) {
    SavedStates states;
    for (const auto& w : windows_) {
        if (w.get() == keep) continue;
        states.emplace_back(w->form->window.name, platform_.IsWindowEnabled(w->native));
        platform_.SetWindowEnabled(w->native, false);
    }
    return states;
}

// Windows unloaded meanwhile are skipped; one loaded afresh gets the state
// its name had.
void FormLayer::Restore(SavedStates& states) {
    for (const auto& [name, enabled] : states) {
        if (WindowInstance* w = Find(name)) platform_.SetWindowEnabled(w->native, enabled);
    }
    states.clear();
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
    WindowInstance* w = Find(window);
    if (w == nullptr) return;
    w->pendingUnload = true;
    std::uint64_t id = w->id;
    platform_.Post([this, id] { TakeUnload(id); });
}

void FormLayer::TakeUnload(std::uint64_t id) {
    WindowInstance* w = FindById(id);
    // Gone already (a close request came first), or loaded afresh meanwhile.
    if (w == nullptr || !w->pendingUnload) return;
    w->pendingUnload = false;
    Destroy(id);
}

void FormLayer::CloseRequested(NativeWindow native) {
    WindowInstance* w = FindByNative(native);
    if (w == nullptr) return;
    // No handler answers the close queries, so the window always closes.
    Destroy(w->id);
}

void FormLayer::Destroy(std::uint64_t id) {
    WindowInstance* w = FindById(id);
    if (w == nullptr) return;
    Restore(w->disabled);
    platform_.HideWindow(w->native);
    w->visible = false;
    Raise(id, {}, Event::WillBeDestroyed);
    w = FindById(id);
    if (w == nullptr) return;
    for (const ControlInstance& c : w->controls) {
        if (c.design->kind() == ControlKind::Timer && c.period > 0) platform_.StopTimer(c.native);
    }
    platform_.DestroyWindow(w->native);
    if (EventLoop* wait = w->wait) wait->Quit();
    windows_.erase(std::find_if(windows_.begin(), windows_.end(),
                                [id](const auto& p) { return p->id == id; }));
    if (windows_.empty() && mainLoop_) mainLoop_->Quit();
}

int FormLayer::Run() {
    if (!windows_.empty()) {
        mainLoop_ = platform_.NewLoop();
        mainLoop_->Run();
        mainLoop_.reset();
    }
    windows_.clear();
    if (exitRoutine_) std::exchange(exitRoutine_, nullptr)();
    return 0;
}

void FormLayer::EndProgram(int code) {
    if (exitRoutine_) std::exchange(exitRoutine_, nullptr)();
    platform_.Exit(code);
    std::abort();  // Exit does not return
}

void FormLayer::FailFatally(const std::string& utf8Message) {
    std::unique_ptr<EventLoop> loop = platform_.NewLoop();
    platform_.OpenMessageBox(
        {.kind = MessageKind::Error, .text = utf8Message, .caption = "Qinvara"},
        [&loop] { loop->Quit(); });
    loop->Run();
    platform_.Exit(kFatalExitStatus);
    std::abort();  // Exit does not return
}

// ---- events ----------------------------------------------------------------------

Reply FormLayer::Raise(std::uint64_t windowId, std::string_view control, Event event,
                       const EventArgs& args) {
    WindowInstance* w = FindById(windowId);
    if (w == nullptr) return Reply::Nothing;
    for (const Binding& b : w->form->bindings) {
        if (b.event == event && b.control == control) return b.handler(*this, args);
    }
    return Reply::Nothing;
}

Reply FormLayer::RaisePress(std::uint64_t window, const ControlInstance& control, int x, int y,
                            int modifiers) {
    EventArgs args;
    // The event passes the coordinates as unsigned 16-bit values.
    args.x = static_cast<std::uint16_t>(x);
    args.y = static_cast<std::uint16_t>(y);
    args.modifiers = modifiers;
    return Raise(window, control.design->name, Event::LeftMousePressed, args);
}

void FormLayer::Describe(const ControlInstance& control, const Form& form) {
    const std::string text =
        NamedByText(*control.design) ? platform_.ControlText(control.native) : std::string();
    platform_.SetAccessible(control.native, AccessibleOf(form, *control.design, text));
}

PressRoute FormLayer::LeftPressed(NativeWindow native, NativeControl control,
                                  const PressInput& press) {
    WindowInstance* w = FindByNative(native);
    if (w == nullptr) return PressRoute::ToControl;
    if (control == NativeControl::None) {
        if (w->form->window.moveByBody && !press.secondPress) platform_.BeginMoveByBody(native);
        return PressRoute::Consumed;
    }
    ControlInstance* c = FindControl(control);
    if (c == nullptr) return PressRoute::ToControl;
    // Labels and pictures end every press: it must never move the window.
    const ControlKind kind = c->design->kind();
    const bool endsHere = kind == ControlKind::TransparentLabel || kind == ControlKind::PictureBox;
    if (press.secondPress) return endsHere ? PressRoute::Consumed : PressRoute::ToControl;
    const Reply reply = RaisePress(w->id, *c, press.x, press.y, press.modifiers);
    return endsHere || reply == Reply::False ? PressRoute::Consumed : PressRoute::ToControl;
}

void FormLayer::ImageButtonPointer(NativeControl button, const PointerInput& input) {
    WindowInstance* w = nullptr;
    ControlInstance* c = FindControl(button, &w);
    if (c == nullptr) return;
    const bool press =
        input.action == PointerAction::Press || input.action == PointerAction::DoublePress;
    if (press) {
        // The window's left-press event comes first; it may swallow the
        // press, or unload the window.
        if (input.action == PointerAction::Press &&
            RaisePress(w->id, *c, input.x, input.y, input.modifiers) == Reply::False) {
            return;
        }
        c = FindControl(button, &w);
        if (c == nullptr) return;
    }
    ButtonPicture before = c->button.Picture();
    bool clicked = c->button.Handle(input);
    ButtonPicture after = c->button.Picture();
    if (after != before) {
        const auto& pictures = std::get<ImageButtonProps>(c->design->props);
        platform_.ShowPicture(button, after == ButtonPicture::Pressed ? pictures.pressed
                                      : after == ButtonPicture::Hover ? pictures.hover
                                                                      : pictures.normal);
    }
    if (clicked) Raise(w->id, c->design->name, Event::Clicked);
}

void FormLayer::ButtonClicked(NativeControl pushButton) {
    WindowInstance* w = nullptr;
    ControlInstance* c = FindControl(pushButton, &w);
    if (c != nullptr) Raise(w->id, c->design->name, Event::Clicked);
}

// The same events, in the same order, as a left click on the control; a
// control a click could not reach (hidden, or in a disabled window) does nothing.
void FormLayer::ControlActivated(NativeControl control) {
    WindowInstance* w = nullptr;
    ControlInstance* c = FindControl(control, &w);
    if (c == nullptr || !c->visible || !platform_.IsWindowEnabled(w->native)) return;
    const std::uint64_t window = w->id;
    switch (c->design->kind()) {
        case ControlKind::ImageButton:
            if (RaisePress(window, *c, 0, 0, 0) == Reply::False) return;
            // The press may have unloaded the window.
            c = FindControl(control);
            if (c != nullptr) Raise(window, c->design->name, Event::Clicked);
            return;
        case ControlKind::PushButton:
            Raise(window, c->design->name, Event::Clicked);
            return;
        case ControlKind::TransparentLabel:
        case ControlKind::PictureBox:
            RaisePress(window, *c, 0, 0, 0);
            return;
        default:
            return;
    }
}

void FormLayer::TimerTicked(NativeControl timer) {
    WindowInstance* w = nullptr;
    ControlInstance* c = FindControl(timer, &w);
    if (c != nullptr && c->period > 0) Raise(w->id, c->design->name, Event::Tick);
}

// ---- activation and focus -----------------------------------------------------------

void FormLayer::Activated(NativeWindow native) {
    WindowInstance* w = FindByNative(native);
    if (w == nullptr) return;
    if (!platform_.IsWindowEnabled(native)) {
        // A disabled window brought forward hands over to the latest
        // modal window that is showing.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
            if ((*it)->wait != nullptr && (*it)->visible) {
                platform_.ActivateWindow((*it)->native);
                return;
            }
        }
        return;
    }
    PlaceFocus(*w);
}

void FormLayer::Deactivated(NativeWindow native, NativeControl focused) {
    if (WindowInstance* w = FindByNative(native)) w->rememberedFocus = focused;
}

void FormLayer::PlaceFocus(WindowInstance& w) {
    if (w.rememberedFocus != NativeControl::None) {
        for (const ControlInstance& c : w.controls) {
            if (c.native == w.rememberedFocus) {
                platform_.FocusControl(c.native);
                return;
            }
        }
    }
    // Every tab order number is 0, so the latest such control in form order wins.
    for (auto it = w.controls.rbegin(); it != w.controls.rend(); ++it) {
        if (it->visible && it->design->canFocus() && it->design->tabStop) {
            platform_.FocusControl(it->native);
            return;
        }
    }
}

void FormLayer::MoveFocus(WindowInstance& w, NativeControl from, bool backward) {
    std::vector<NativeControl> stops;
    for (const ControlInstance& c : w.controls) {
        if (c.visible && c.design->canFocus() && c.design->tabStop) stops.push_back(c.native);
    }
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), from);
    std::size_t next;
    if (at == stops.end()) {
        next = backward ? stops.size() - 1 : 0;
    } else {
        std::size_t i = static_cast<std::size_t>(at - stops.begin());
        next = backward ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    platform_.FocusControl(stops[next]);
}

// ---- keyboard ---------------------------------------------------------------------------

namespace {

bool IsDefaultButton(const ControlSpec& design) {
    const auto* button = std::get_if<PushButtonProps>(&design.props);
    return button != nullptr && button->isDefault;
}

}  // namespace

// The focused control first, then the controls in form order.
const FormLayer::ControlInstance* FormLayer::DefaultButton(const WindowInstance& w,
                                                           const ControlInstance* focused) {
    if (focused != nullptr && IsDefaultButton(*focused->design)) return focused;
    for (const ControlInstance& c : w.controls) {
        if (IsDefaultButton(*c.design)) return &c;
    }
    return nullptr;
}

// ---- key routing ---------------------------------------------------------------------------

KeyRoute FormLayer::KeyDown(NativeWindow native, const KeyInput& key) {
    WindowInstance* w = FindByNative(native);
    if (w == nullptr) return KeyRoute::ToControl;
    ControlInstance* focused = FindControl(key.focused);
    // A browser view gets its keys first; what it leaves is its own affair.
    if (focused != nullptr && focused->design->kind() == ControlKind::WebView &&
        !key.leftByBrowser) {
        return KeyRoute::ToControl;
    }

    // Alt+F4 closes any window, as the window menu's Close does, also where
    // the window manager leaves the key to the program.
    if (key.virtualKey == vk::F4 && key.modifiers == modifier::Alt) {
        CloseRequested(native);
        return KeyRoute::Consumed;
    }
    for (const KeyBinding& binding : w->form->keys) {
        if (binding.virtualKey == key.virtualKey && binding.modifiers == key.modifiers) {
            EventArgs args;
            args.keyCode = KeyPressedCode(key.virtualKey);
            args.modifiers = key.modifiers;
            binding.handler(*this, args);
            return KeyRoute::Consumed;
        }
    }
    if (key.virtualKey == vk::Escape && key.modifiers == 0 && w->form->window.escCloses) {
        CloseRequested(native);
        return KeyRoute::Consumed;
    }
    if (key.virtualKey == vk::Return) {
        bool claimed = focused != nullptr && focused->design->kind() == ControlKind::EditBox &&
                       std::get<EditProps>(focused->design->props).multiLine;
        // Without a default button Enter goes on like any other key.
        if (!claimed) {
            if (const ControlInstance* button = DefaultButton(*w, focused)) {
                Raise(w->id, button->design->name, Event::Clicked);
                return KeyRoute::Consumed;
            }
        }
    }
    if (key.virtualKey == vk::Tab && (key.modifiers & (modifier::Ctrl | modifier::Alt)) == 0) {
        MoveFocus(*w, key.focused, (key.modifiers & modifier::Shift) != 0);
        return KeyRoute::Consumed;
    }
    if (focused == nullptr) return KeyRoute::ToControl;
    EventArgs args;
    args.keyCode = KeyPressedCode(key.virtualKey);
    args.modifiers = key.modifiers;
    Reply reply = Raise(w->id, focused->design->name, Event::KeyPressed, args);
    return reply == Reply::False ? KeyRoute::Consumed : KeyRoute::ToControl;
}

// ---- message box and URL opener ---------------------------------------------------------

void FormLayer::ShowMessage(const Text& text, const Text& caption) {
    ShowBox({.text = ToUtf8(text), .caption = ToUtf8(caption)});
}

void FormLayer::ShowBox(const MessageBox& box) {
    SavedStates states = DisableAllBut(nullptr);
    std::unique_ptr<EventLoop> loop = platform_.NewLoop();
    platform_.OpenMessageBox(box, [&loop] { loop->Quit(); });
    loop->Run();
    Restore(states);
}

// A hand-off that fails must not leave the user with nothing: the address
// is given to copy into a browser by hand.
void FormLayer::OpenUrl(const Text& address) {
    const std::string utf8 = ToUtf8(address);
    if (platform_.OpenUrl(utf8)) return;
    ShowBox({.text = "无法在浏览器中打开网页。请复制下面的网址，粘贴到浏览器的地址栏中打开：",
             .caption = "无法打开网页",
             .copyable = utf8});
}

// ---- controls ------------------------------------------------------------------------------

ControlRef FormLayer::Control(const Form& form, std::string_view control) {
    return Control(form.window.name, control);
}

ControlRef FormLayer::Control(WindowName window, std::string_view control) {
    WindowInstance& w = Require(window);
    std::optional<std::size_t> index = w.Named(control);
    if (!index) {
        FailFatally("The window \"" + std::string(window.text) + "\" has no control \"" +
                    std::string(control) + "\".");
    }
    return ControlRef(*this, w.id, *index);
}

FormLayer::ControlInstance& ControlRef::Get() const {
    FormLayer::WindowInstance* w = layer_->FindById(window_);
    if (w == nullptr) layer_->FailFatally("A control is used after its window was unloaded.");
    return w->controls[index_];
}

Text ControlRef::GetText() const { return FromUtf8(layer_->platform_.ControlText(Get().native)); }
void ControlRef::SetText(const Text& text) {
    auto& c = Get();
    layer_->platform_.SetControlText(c.native, ToUtf8(text));
    if (NamedByText(*c.design)) layer_->Describe(c, *layer_->FindById(window_)->form);
}

bool ControlRef::IsVisible() const { return Get().visible; }
void ControlRef::SetVisible(bool visible) {
    auto& c = Get();
    c.visible = visible;
    if (c.design->kind() != ControlKind::Timer)
        layer_->platform_.SetControlVisible(c.native, visible);
}

int ControlRef::Left() const { return Get().at.left; }
int ControlRef::Top() const { return Get().at.top; }
int ControlRef::Width() const { return Get().at.width; }
int ControlRef::Height() const { return Get().at.height; }

void ControlRef::SetBound(int Bounds::*edge, int value) {
    auto& c = Get();
    c.at.*edge = value;
    if (edge == &Bounds::left || edge == &Bounds::top) {
        layer_->platform_.MoveControl(c.native, c.at.left, c.at.top);
    } else {
        layer_->platform_.ResizeControl(c.native, c.at.width, c.at.height);
    }
}

void ControlRef::SetAddress(const Text& address) {
    layer_->platform_.LoadAddress(Get().native, ToUtf8(address));
}
Text ControlRef::Address() const {
    return FromUtf8(layer_->platform_.CurrentAddress(Get().native));
}
bool ControlRef::AddressIs(const Text& address) const {
    const NativeControl view = Get().native;
    // ASCII reads the same in the code page and in UTF-8.
    const std::string_view bytes = address.view();
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? layer_->platform_.IsAtAddress(view, bytes)
                 : layer_->platform_.IsAtAddress(view, ToUtf8(address));
}

void ControlRef::Prepare(const Text& address) {
    layer_->platform_.PrepareView(Get().native, ToUtf8(address));
}

void ControlRef::GoBack() { layer_->platform_.GoBack(Get().native); }
void ControlRef::GoForward() { layer_->platform_.GoForward(Get().native); }

int ControlRef::Period() const { return Get().period; }

void ControlRef::SetPeriod(int period) {
    auto& c = Get();
    if (period < 0) period = 0;
    // The same period again leaves a running timer on its rhythm.
    if (period == c.period) return;
    if (c.period > 0) layer_->platform_.StopTimer(c.native);
    c.period = period;
    if (period > 0) layer_->platform_.StartTimer(c.native, std::max(10, period));
}

}  // namespace qinvara::forms
