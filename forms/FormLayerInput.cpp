// The user's input as the platform reports it, delivered to the handlers
// the forms bind: closes, presses, image buttons, push buttons, timers, the
// focus and keys. Where each goes is decided by the rules of InputRoute.h.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/FormLayer.h"
#include "forms/InputRoute.h"
#include "keys/KeyCodes.h"

namespace qinvara::forms {

// A native handle that is not in the registry, such as one already destroyed, is ignored.
void FormLayer::CloseRequested(NativeWindow native) {
    WindowInstance* w = windows_.FindByNative(native);
    if (w == nullptr) return;
    // No handler answers the close queries, so the window always closes.
    Destroy(w->id);
}

// Window-level events are raised with an empty control name and match bindings whose control text
// is empty. Raise returns Reply::Nothing when the window is gone or no binding matches.
Reply FormLayer::Raise(std::uint64_t windowId, std::string_view control, Event event,
                       const EventArgs& args) {
    WindowInstance* w = windows_.FindById(windowId);
    if (w == nullptr) return Reply::Nothing;
    // Only the first matching binding runs, so a second binding for the same control and event is
    // never called.
    for (const Binding& b : w->form->bindings) {
        if (b.event == event && b.control.text() == control) return b.handler(*this, args);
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

// Decides whether a left press reaches the control. A press on the window body may start a move
// and is consumed. A press on a known control raises the form's press event, and RouteOfPress
// weighs the reply.
PressRoute FormLayer::LeftPressed(NativeWindow native, NativeControl control,
                                  const PressInput& press) {
    WindowInstance* w = windows_.FindByNative(native);
    // An unknown window or control gets the default route.
    if (w == nullptr) return PressRoute::ToControl;
    if (control == NativeControl::None) {
        if (BodyPressMoves(w->form->window, press)) platform_.BeginMoveByBody(native);
        return PressRoute::Consumed;
    }
    ControlInstance* c = windows_.FindControl(control);
    if (c == nullptr) return PressRoute::ToControl;
    const ControlTraits& traits = c->design->traits();
    // The second press of a double click raises no event, so RouteOfPress sees no reply.
    if (press.secondPress) return RouteOfPress(traits, std::nullopt);
    return RouteOfPress(traits, RaisePress(w->id, *c, press.x, press.y, press.modifiers));
}

// Feeds pointer input to the image button's own state. A changed picture shows the matching image,
// and a completed click raises Clicked.
void FormLayer::ImageButtonPointer(NativeControl button, const PointerInput& input) {
    WindowInstance* w = nullptr;
    ControlInstance* c = windows_.FindControl(button, &w);
    if (c == nullptr) return;
    const bool press =
        input.action == PointerAction::Press || input.action == PointerAction::DoublePress;
    // Only a plain press raises the press event; a double press goes straight to the button state.
    if (press) {
        // The window's left-press event comes first; it may swallow the
        // press, or unload the window.
        if (input.action == PointerAction::Press &&
            RaisePress(w->id, *c, input.x, input.y, input.modifiers) == Reply::False) {
            return;
        }
        // Looked up again, because the handler may have unloaded the window and freed the
        // instance.
        c = windows_.FindControl(button, &w);
        if (c == nullptr) return;
    }
    ButtonPicture before = c->button.Picture();
    bool clicked = c->button.Handle(input);
    ButtonPicture after = c->button.Picture();
    // The picture is sent only when the state changed, so a move within one state shows nothing.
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
    ControlInstance* c = windows_.FindControl(pushButton, &w);
    // A push button reports whole clicks, which map straight to Clicked; an unknown control is
    // ignored.
    if (c != nullptr) Raise(w->id, c->design->name, Event::Clicked);
}

// The same events, in the same order, as a left click on the control; a
// control a click could not reach (hidden, or in a disabled window) does nothing.
void FormLayer::ControlActivated(NativeControl control) {
    WindowInstance* w = nullptr;
    ControlInstance* c = windows_.FindControl(control, &w);
    // Visibility comes from the instance's flag, and the enabled state from what the platform
    // reports for the window now.
    if (c == nullptr || !c->visible || !platform_.IsWindowEnabled(w->native)) return;
    const std::uint64_t window = w->id;
    const ControlTraits& traits = c->design->traits();
    if (traits.clickPresses) {
        // Coordinates 0, 0 with no modifiers stand for the activation. A False reply stops it
        // before Clicked, as it does for a click.
        if (RaisePress(window, *c, 0, 0, 0) == Reply::False) return;
        // The press may have unloaded the window.
        c = windows_.FindControl(control);
        if (c == nullptr) return;
    }
    // Uses the window id taken before the press; Raise returns Nothing if that window is gone.
    if (traits.clickClicks) Raise(window, c->design->name, Event::Clicked);
}

void FormLayer::TimerTicked(NativeControl timer) {
    WindowInstance* w = nullptr;
    ControlInstance* c = windows_.FindControl(timer, &w);
    // A period of 0 means stopped, so a tick that arrives after SetPeriod(0) is dropped.
    if (c != nullptr && c->period > 0) Raise(w->id, c->design->name, Event::Tick);
}

// ---- activation and focus -----------------------------------------------------------

void FormLayer::Activated(NativeWindow native) {
    WindowInstance* w = windows_.FindByNative(native);
    if (w == nullptr) return;
    if (!platform_.IsWindowEnabled(native)) {
        // A disabled window brought forward hands over to the latest
        // modal window that is showing.
        const auto& all = windows_.All();
        // Walks All() from its end and activates the first visible modal window found. With none,
        // the activation does nothing more.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if ((*it)->modal != nullptr && (*it)->visible) {
                platform_.ActivateWindow((*it)->native);
                return;
            }
        }
        return;
    }
    // An enabled window gets its focus back: the control it had when deactivated, else the first
    // tab stop.
    PlaceFocus(*w);
}

void FormLayer::Deactivated(NativeWindow native, NativeControl focused) {
    // PlaceFocus returns to this control later; None clears the memory.
    if (WindowInstance* w = windows_.FindByNative(native)) w->rememberedFocus = focused;
}

void FormLayer::PlaceFocus(WindowInstance& w) {
    // The remembered control is used only while it is still one of this window's controls.
    if (w.rememberedFocus != NativeControl::None) {
        for (const ControlInstance& c : w.controls) {
            if (c.native == w.rememberedFocus) {
                platform_.FocusControl(c.native);
                return;
            }
        }
    }
    // One flag per control in form order, so the index FirstFocus returns also indexes `controls`.
    // With no tab stop, the focus is left where it is.
    std::vector<bool> stops;
    for (const ControlInstance& c : w.controls) stops.push_back(IsTabStop(*c.design, c.visible));
    if (const std::optional<std::size_t> first = FirstFocus(stops))
        platform_.FocusControl(w.controls[*first].native);
}

// Tab moves among the visible tab stops in form order. NextTabStop picks the index from the count,
// the current position and the direction; the position is none when the focus is on no tab stop.
void FormLayer::MoveFocus(WindowInstance& w, NativeControl from, bool backward) {
    std::vector<NativeControl> stops;
    for (const ControlInstance& c : w.controls) {
        if (IsTabStop(*c.design, c.visible)) stops.push_back(c.native);
    }
    // With no tab stops, Tab does nothing.
    if (stops.empty()) return;
    const auto at = std::find(stops.begin(), stops.end(), from);
    const std::optional<std::size_t> current =
        at == stops.end()
            ? std::nullopt
            : std::optional<std::size_t>(static_cast<std::size_t>(at - stops.begin()));
    platform_.FocusControl(stops[NextTabStop(stops.size(), current, backward)]);
}

// ---- keys ---------------------------------------------------------------------------------

namespace {

bool IsDefaultButton(const ControlSpec& design) {
    const auto* button = std::get_if<PushButtonProps>(&design.props);
    return button != nullptr && button->isDefault;
}

// The focused control first, then the controls in form order.
const ControlInstance* DefaultButton(const WindowInstance& w, const ControlInstance* focused) {
    // A focused default button wins over an earlier one in form order.
    if (focused != nullptr && IsDefaultButton(*focused->design)) return focused;
    for (const ControlInstance& c : w.controls) {
        if (IsDefaultButton(*c.design)) return &c;
    }
    return nullptr;
}

const KeyBinding* WindowKey(const Form& form, const KeyInput& key) {
    for (const KeyBinding& binding : form.keys) {
        // The modifiers must match exactly: Ctrl+Shift+F does not match a binding for Ctrl+F.
        if (binding.virtualKey == key.virtualKey && binding.modifiers == key.modifiers)
            return &binding;
    }
    return nullptr;
}

}  // namespace

// Gathers the facts about a key in a window and lets ActionOfKey pick one action. The platform
// gives the key to the control unless the result is Consumed.
KeyRoute FormLayer::KeyDown(NativeWindow native, const KeyInput& key) {
    WindowInstance* w = windows_.FindByNative(native);
    if (w == nullptr) return KeyRoute::ToControl;
    // Null when the focused handle is not a known control; the facts about the focused control
    // then stay unset.
    const ControlInstance* focused = windows_.FindControl(key.focused);
    const ControlInstance* defaultButton = DefaultButton(*w, focused);
    const KeyBinding* windowKey = WindowKey(*w->form, key);
    KeyFacts facts{.virtualKey = key.virtualKey,
                   .modifiers = key.modifiers,
                   .leftByBrowser = key.leftByBrowser,
                   .escCloses = w->form->window.escCloses,
                   .windowKey = windowKey != nullptr,
                   .defaultButton = defaultButton != nullptr};
    if (focused != nullptr) {
        facts.focused = focused->design->traits();
        const auto* edit = std::get_if<EditProps>(&focused->design->props);
        // Multi-line edits are the only controls reported as claiming Enter.
        facts.focusedClaimsEnter = edit != nullptr && edit->multiLine;
        // Only a control that gets keys first is asked whether a find is running in it.
        facts.focusedFinds = facts.focused->getsKeysFirst && platform_.IsFinding(focused->native);
    }
    EventArgs args;
    // KeyPressed handlers and window keys see the same code and modifiers.
    args.keyCode = KeyPressedCode(key.virtualKey);
    args.modifiers = key.modifiers;
    switch (ActionOfKey(facts)) {
        case KeyAction::ToControl:
            return KeyRoute::ToControl;
        case KeyAction::CloseWindow:
            // Goes through the close path, so the window is destroyed within this key's handling.
            CloseRequested(native);
            return KeyRoute::Consumed;
        case KeyAction::CloseFindBar:
            platform_.FindInView(focused->native, webview::FindCommand::Close);
            return KeyRoute::Consumed;
        case KeyAction::RunWindowKey:
            // A window key's reply is ignored; the key is consumed whatever the handler returns.
            windowKey->handler(*this, args);
            return KeyRoute::Consumed;
        case KeyAction::ClickDefaultButton:
            // The default button gets Clicked under its name, without the press event a mouse
            // click would raise.
            Raise(w->id, defaultButton->design->name, Event::Clicked);
            return KeyRoute::Consumed;
        case KeyAction::MoveFocus:
            MoveFocus(*w, key.focused, (key.modifiers & modifier::Shift) != 0);
            return KeyRoute::Consumed;
        case KeyAction::RaiseKeyPressed:
            // Only a False reply keeps the key from the control; any other reply lets it through.
            return Raise(w->id, focused->design->name, Event::KeyPressed, args) == Reply::False
                       ? KeyRoute::Consumed
                       : KeyRoute::ToControl;
    }
    // Reached only if ActionOfKey returns a value that none of the cases names.
    return KeyRoute::ToControl;
}

}  // namespace qinvara::forms
