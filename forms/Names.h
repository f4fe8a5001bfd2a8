// How forms and handlers name windows and controls: by constants declared
// once (app/ProgramWindows.h and each window's own file), so that a
// misspelt window or control does not compile. A control's constant carries
// its kind in its type, so that a call its kind does not answer
// (forms/ControlRef.h) does not compile either.
#pragma once

#include <string_view>

namespace qinvara::forms {

// A window's name, as its form gives it and handlers refer to it.
struct WindowName {
    std::string_view text;
    friend bool operator==(const WindowName&, const WindowName&) = default;
};

// A control of a window: its window, its name in the window's form, and
// its kind (the props its form gives it).
template <typename Props>
struct ControlKey {
    WindowName window;
    std::string_view name;
};

// What a binding is for: a control of the form, by its key, or the window
// itself.
class ControlName {
  public:
    constexpr ControlName() = default;
    template <typename Props>
    constexpr ControlName(ControlKey<Props> key)  // NOLINT(google-explicit-constructor)
        : text_(key.name) {}

    constexpr std::string_view text() const { return text_; }
    friend bool operator==(const ControlName&, const ControlName&) = default;

  private:
    std::string_view text_;  // empty: the window itself
};

inline constexpr ControlName kThisWindow{};

}  // namespace qinvara::forms
