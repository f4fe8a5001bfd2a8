// The loaded windows and their controls as the form layer keeps them: each
// window found by its name, its id, the platform's handle or one of its
// controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "forms/FormTable.h"
#include "forms/ImageButton.h"
#include "forms/Platform.h"

namespace qinvara::forms {

struct ModalLoad;

struct ControlInstance {
    const ControlSpec* design;
    NativeControl native;
    bool visible;
    Bounds at;
    int period = 0;  // timers
    ImageButtonState button;
};

struct WindowInstance {
    std::uint64_t id = 0;
    const Form* form = nullptr;
    NativeWindow native = NativeWindow::None;
    bool pendingUnload = false;
    bool firstShowOutstanding = false;
    bool visible = false;
    NativeControl rememberedFocus = NativeControl::None;
    // A modal window's load, while its loader waits.
    ModalLoad* modal = nullptr;
    std::vector<ControlInstance> controls;

    // The control's place in `controls`, or none.
    std::optional<std::size_t> Named(std::string_view name) const;
};

class WindowRegistry {
  public:
    // A window loaded again is a new instance with an id of its own.
    std::uint64_t NewId() { return nextId_++; }
    WindowInstance& Add(std::unique_ptr<WindowInstance> window);
    void Remove(std::uint64_t id);
    void Clear() { windows_.clear(); }
    bool Empty() const { return windows_.empty(); }
    // In the order they were loaded.
    const std::vector<std::unique_ptr<WindowInstance>>& All() const { return windows_; }

    WindowInstance* Find(WindowName name) const;
    WindowInstance* FindById(std::uint64_t id) const;
    WindowInstance* FindByNative(NativeWindow window) const;
    // The control, and through `owner` its window.
    ControlInstance* FindControl(NativeControl control, WindowInstance** owner = nullptr) const;

  private:
    std::vector<std::unique_ptr<WindowInstance>> windows_;
    std::uint64_t nextId_ = 1;
};

}  // namespace qinvara::forms
