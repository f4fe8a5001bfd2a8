// The windows a modal window or box disables while it is up: each gets its
// own state back when it goes.
#pragma once

#include <utility>
#include <vector>

#include "forms/Platform.h"
#include "forms/WindowRegistry.h"

namespace qinvara::forms {

class DisabledWindows {
  public:
    // Disables every window but `keep` (none: every window, as under a
    // message box).
    DisabledWindows(Platform& platform, const WindowRegistry& windows, const WindowInstance* keep);
    ~DisabledWindows() { Restore(); }
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

    // Gives each window disabled here the state it had. One unloaded
    // meanwhile is skipped; one loaded afresh gets the state its name had.
    void Restore();

  private:
    Platform& platform_;
    const WindowRegistry& windows_;
    std::vector<std::pair<WindowName, bool>> disabled_;
};

}  // namespace qinvara::forms
