/*
 * Looks windows and controls up by linear scans of the registry's owned instances, in load order,
 * each lookup returning the first match or null. Add takes ownership and hands back the stored
 * instance; Remove destroys every instance with that id.
 */
#include "forms/WindowRegistry.h"

#include <algorithm>
#include <utility>

namespace qinvara::forms {

std::optional<std::size_t> WindowInstance::Named(std::string_view name) const {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].design->name == name) return i;
    }
    return std::nullopt;
}

// The reference stays valid as the vector grows, since only the owning pointer moves.
WindowInstance& WindowRegistry::Add(std::unique_ptr<WindowInstance> window) {
    windows_.push_back(std::move(window));
    return *windows_.back();
}

void WindowRegistry::Remove(std::uint64_t id) {
    std::erase_if(windows_, [id](const auto& w) { return w->id == id; });
}

WindowInstance* WindowRegistry::Find(WindowName name) const {
    for (const auto& w : windows_) {
        // With one name loaded twice, the earlier instance is found.
        if (w->form->window.name == name) return w.get();
    }
    return nullptr;
}

WindowInstance* WindowRegistry::FindById(std::uint64_t id) const {
    for (const auto& w : windows_) {
        if (w->id == id) return w.get();
    }
    return nullptr;
}

WindowInstance* WindowRegistry::FindByNative(NativeWindow window) const {
    for (const auto& w : windows_) {
        if (w->native == window) return w.get();
    }
    return nullptr;
}

ControlInstance* WindowRegistry::FindControl(NativeControl control, WindowInstance** owner) const {
    // A None handle finds nothing, even for a control still at None; `owner` is written only on a
    // hit.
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

}  // namespace qinvara::forms
