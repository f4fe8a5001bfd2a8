// Recognises a key that a browser view hands back to its window.
//
// A focused browser view gets its keys before the window's rules. What the
// page does not take, the engine hands back to the window as the very same
// key event: same time stamp, same key code. The window then applies its
// rules (Esc closes, Enter searches) to that second delivery only.
#pragma once

#include <cstdint>

namespace qinvara::forms {

class BrowserKeyEcho {
  public:
    // A key reached the window while a browser view had the focus. True when
    // it is the view's hand-back of the key offered just before; false when
    // it is a new key, which the view is offered first.
    bool IsHandedBack(std::uint32_t time, std::uint16_t keyCode) {
        const bool back = offered_ && time == time_ && keyCode == keyCode_;
        offered_ = !back;
        time_ = time;
        keyCode_ = keyCode;
        return back;
    }

  private:
    bool offered_ = false;
    std::uint32_t time_ = 0;
    std::uint16_t keyCode_ = 0;
};

}  // namespace qinvara::forms
