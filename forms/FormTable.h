// A window as data: its properties, its controls in form order and the
// bindings from (control, event) to the program's handlers. The tables in
// app/, about/ and update/ are written in these terms, field by field, so
// that a form can be held next to its description; behaviour lives in the
// handlers they bind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "assets/Artwork.h"
#include "forms/Names.h"

namespace qinvara::forms {

class FormLayer;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
// The face colour the windows were designed on, behind controls that draw
// fixed colours over it (the labels' black text): a dark theme's face would
// leave that text unreadable, so themes do not change it.
inline constexpr Rgb kFace{240, 240, 240};

// A font stored with a control: a character height in pixels and a weight in
// the default face. A zero height means the desktop's default GUI font.
// `family` and `points` are for controls that name a face of their own.
struct Font {
    int pixelHeight = 0;
    int weight = 400;
    std::string family;
    int points = 0;
};

enum class Align { Left, Centre };

enum class Border { None, Fixed };

enum class WindowIcon { None, ProgramIcon, BlueG };

// Where a control lies in its window's client area, in pixels.
struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// How the program's screen readers see a control.
enum class AccessibleRole { PushButton, Link, Label, Text, Image, Document, None };

// What the form layer needs to know of a kind of control, given once with
// the kind's props; each platform has an adapter per kind for the rest.
struct ControlTraits {
    bool shown = true;           // false: nothing on the screen (a timer)
    bool canFocus = false;       // it can take the keyboard focus
    bool endsPresses = false;    // a press on it never moves the window nor goes on
    bool getsKeysFirst = false;  // it sees a key before the window's keys (a browser view)
    bool namedByText = false;    // without a name of its own it is read by its text
    // What a click, or a screen reader's click, raises: LeftMousePressed
    // and/or Clicked.
    bool clickPresses = false;
    bool clickClicks = false;
    AccessibleRole role = AccessibleRole::None;
    // Whether a screen reader may click it: always, or where a press is bound.
    enum class Clickable { Never, Always, WhenPressBound } clickable = Clickable::Never;
};

struct ImageButtonProps {
    static constexpr ControlTraits kTraits{.clickPresses = true,
                                           .clickClicks = true,
                                           .role = AccessibleRole::PushButton,
                                           .clickable = ControlTraits::Clickable::Always};
    Artwork normal;
    Artwork hover;
    Artwork pressed;
};

struct LabelProps {
    // A label that does something when pressed is a button (or a link) to
    // someone who cannot see how it is used.
    static constexpr ControlTraits kTraits{.endsPresses = true,
                                           .namedByText = true,
                                           .clickPresses = true,
                                           .role = AccessibleRole::Label,
                                           .clickable = ControlTraits::Clickable::WhenPressBound};
    std::string text;  // UTF-8, as the table reads
    Rgb colour;
    Font font;
    Align align = Align::Left;
    bool link = false;  // a press opens an address: screen readers call it a link
};

struct EditProps {
    static constexpr ControlTraits kTraits{.canFocus = true, .role = AccessibleRole::Text};
    std::string text;
    Font font;
    bool multiLine = false;
    std::size_t maxBytes = 0;  // in the program's code page; 0 means no limit
};

struct PushButtonProps {
    static constexpr ControlTraits kTraits{.canFocus = true,
                                           .namedByText = true,
                                           .clickClicks = true,
                                           .role = AccessibleRole::PushButton};
    std::string text;
    bool isDefault = false;  // Enter anywhere in the window clicks it
};

struct RichTextProps {
    static constexpr ControlTraits kTraits{.canFocus = true, .role = AccessibleRole::Text};
    std::string text;
    Font font;
};

struct PictureProps {
    static constexpr ControlTraits kTraits{.endsPresses = true,
                                           .clickPresses = true,
                                           .role = AccessibleRole::Image,
                                           .clickable = ControlTraits::Clickable::WhenPressBound};
    Artwork picture;
};

struct WebViewProps {
    static constexpr ControlTraits kTraits{
        .canFocus = true, .getsKeysFirst = true, .role = AccessibleRole::Document};
    std::string address;  // started once the window's controls exist, when not empty
    bool silent = false;
};

struct TimerProps {
    static constexpr ControlTraits kTraits{.shown = false};
    int period = 0;
};

// The kind of a control follows from its props.
using ControlProps = std::variant<ImageButtonProps, LabelProps, EditProps, PushButtonProps,
                                  RichTextProps, PictureProps, WebViewProps, TimerProps>;

// Controls by kind (forms/Names.h).
using ImageButtonKey = ControlKey<ImageButtonProps>;
using LabelKey = ControlKey<LabelProps>;
using EditKey = ControlKey<EditProps>;
using PushButtonKey = ControlKey<PushButtonProps>;
using RichTextKey = ControlKey<RichTextProps>;
using PictureKey = ControlKey<PictureProps>;
using WebViewKey = ControlKey<WebViewProps>;
using TimerKey = ControlKey<TimerProps>;

struct ControlSpec {
    std::string name;  // its key's name, e.g. "SearchBox"
    Bounds at;
    bool visible = true;
    bool tabStop = false;
    ControlProps props;
    // What a screen reader calls the control (UTF-8). Empty: labels and push
    // buttons go by their text, other controls have no name.
    std::string accessibleName;

    const ControlTraits& traits() const {
        return std::visit([](const auto& p) -> const ControlTraits& { return p.kTraits; }, props);
    }
    bool canFocus() const { return traits().canFocus; }
};

struct WindowSpec {
    WindowName name;
    std::string caption;
    int width = 0, height = 0;  // outer size
    Border border = Border::None;
    bool minimizeBox = false;
    bool maximizeBox = false;
    std::optional<Artwork> backgroundPicture;  // tiled over the client area
    Rgb backgroundColour = kFace;
    WindowIcon icon = WindowIcon::None;
    bool startCentred = false;
    bool escCloses = false;
    bool moveByBody = false;
    bool showInTaskbar = true;
    bool visible = true;
};

enum class Event { Created, WillBeDestroyed, Clicked, KeyPressed, LeftMousePressed, Tick };

// Arguments of an event, in the order the event passes them.
struct EventArgs {
    std::int32_t keyCode = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t modifiers = 0;  // 1 Ctrl, 2 Shift, 4 Alt
};

// What a handler answers: nothing (the usual case), or true / false where
// false swallows a key or a press.
enum class Reply { Nothing, True, False };

// A handler is any callable, so that one that keeps state (the update check's
// request on its way) holds it itself.
using Handler = std::function<Reply(FormLayer&, const EventArgs&)>;

struct Binding {
    ControlName control;  // a control's key, or kThisWindow
    Event event;
    Handler handler;
};

// A key the window handles wherever its focus is, as a browser handles
// Alt+Left: the handler runs once a focused browser view has left the key.
struct KeyBinding {
    int virtualKey = 0;
    int modifiers = 0;  // exactly these: 1 Ctrl, 2 Shift, 4 Alt
    Handler handler;
};

struct Form {
    WindowSpec window;
    std::vector<ControlSpec> controls;
    std::vector<Binding> bindings;
    std::vector<KeyBinding> keys;
};

// ---- the tables' entries ----

// What a form says of one control of a kind, besides its key.
template <typename Props>
struct ControlDesign {
    Bounds at;
    bool visible = true;
    bool tabStop = false;
    Props props;
    // What a screen reader calls the control (UTF-8); see ControlSpec.
    std::string accessibleName;
};

// A control of the form, declared by its key: its props must be of the
// key's kind.
template <typename Props>
ControlSpec Control(ControlKey<Props> key, ControlDesign<Props> design) {
    return {.name = std::string(key.name),
            .at = design.at,
            .visible = design.visible,
            .tabStop = design.tabStop,
            .props = std::move(design.props),
            .accessibleName = std::move(design.accessibleName)};
}

// An image button that shows its three pictures, and its name for screen readers.
inline ControlSpec ImageButton(ImageButtonKey key, Bounds at, ImageButtonProps pictures,
                               std::string accessibleName) {
    return Control(key, {.at = at, .props = pictures, .accessibleName = std::move(accessibleName)});
}

// A transparent label of one line in the desktop's font unless given one;
// a `link` label opens an address when pressed.
inline ControlSpec Label(LabelKey key, Bounds at, std::string text, Rgb colour, Font font = {},
                         bool link = false) {
    return Control(
        key,
        {.at = at,
         .props = {
             .text = std::move(text), .colour = colour, .font = std::move(font), .link = link}});
}

}  // namespace qinvara::forms
