// Recognises a key that a browser view hands back to its window.
//
// A focused browser view gets its keys before the window's rules. What the
// page does not take, the engine hands back to the window as the very same
// key event: same time stamp, same key code. The window then applies its
// rules (Esc closes, Enter searches) to that second delivery only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qinvara::forms {

class BrowserKeyEcho {
  public:
    // A key reached the window while a browser view had the focus. True when
    // it is the view's hand-back of a key offered before; false when it is a
    // new key, which the view is offered first. Several keys may be with the
    // page at once (a modifier and its key, say, when the page is slow to
    // answer), and each comes back on its own.
    bool IsHandedBack(std::uint32_t time, std::uint16_t keyCode) {
        const Key key{time, keyCode};
        auto* end = offered_.begin() + count_;
        if (auto* found = std::find(offered_.begin(), end, key); found != end) {
            std::copy(found + 1, end, found);
            --count_;
            return true;
        }
        // The oldest key the page never handed back (one it took) makes room.
        if (count_ == offered_.size()) {
            std::copy(offered_.begin() + 1, end, offered_.begin());
            --count_;
        }
        offered_[count_++] = key;
        return false;
    }

  private:
    struct Key {
        std::uint32_t time = 0;
        std::uint16_t keyCode = 0;
        bool operator==(const Key&) const = default;
    };
    std::array<Key, 8> offered_{};
    std::size_t count_ = 0;
};

}  // namespace qinvara::forms
