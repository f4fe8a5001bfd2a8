// A launch that a later start of the program handed over to the running one:
// what its launcher (a menu, a dock, gtk-launch) gave it to be answered by. On
// X11 that is the startup notification's id, which ends the launcher's busy
// cursor and carries the time of the click that launched; on Wayland it is an
// activation token, which lets the window come forward.
#pragma once

#include <cstdint>
#include <string>

namespace qinvara::forms {

struct Launch {
    std::string startupId;        // DESKTOP_STARTUP_ID
    std::string activationToken;  // XDG_ACTIVATION_TOKEN

    bool operator==(const Launch&) const = default;
};

enum class LaunchDisplay { X11, Wayland };

// What answers the launch on `display`; empty when nothing does. A Wayland
// launcher that knows only the older variable puts its token there.
const std::string& LaunchAnswer(const Launch& launch, LaunchDisplay display);

// The X server time of the click a startup id carries ("…_TIME<decimal>" at
// its end), so that the window may take the focus as of then; 0 (the current
// time) when it carries none or no valid one.
std::uint32_t LaunchTime(const std::string& startupId);

}  // namespace qinvara::forms
