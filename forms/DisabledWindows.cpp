/*
 * Records, by window name, whether each window other than `keep` was enabled, then disables it.
 * Restore looks the names up again and gives back those states.
 */
#include "forms/DisabledWindows.h"

namespace qinvara::forms {

DisabledWindows::DisabledWindows(Platform& platform, const WindowRegistry& windows,
                                 const WindowInstance* keep)
    : platform_(platform), windows_(windows) {
    for (const auto& w : windows_.All()) {
        if (w.get() == keep) continue;
        // Each window is kept by its name, not by a pointer, so one unloaded meanwhile is simply
        // not found.
        disabled_.emplace_back(w->form->window.name, platform_.IsWindowEnabled(w->native));
        platform_.SetWindowEnabled(w->native, false);
    }
}

void DisabledWindows::Restore() {
    for (const auto& [name, enabled] : disabled_) {
        if (WindowInstance* w = windows_.Find(name)) platform_.SetWindowEnabled(w->native, enabled);
    }
    // Cleared, so the destructor's Restore after an explicit one does nothing.
    disabled_.clear();
}

}  // namespace qinvara::forms
