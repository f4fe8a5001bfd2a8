// The user's last press or key in a view, for what a page may do only in
// answer to the user (PageDialogs: printing).
#pragma once

#include <optional>

#include "webview/PageProcess.h"
#include "webview/PageRequests.h"

namespace qinvara::webview {

class UserGesture {
  public:
    // The user pressed or typed in the view at `now`.
    void Input(PageClock::time_point now) { last_ = now; }

    // Whether a page's request at `now` answers the user's last input.
    bool Follows(PageClock::time_point now) const {
        return last_ && now - *last_ <= PageDialogs::kUserGestureTime;
    }

  private:
    std::optional<PageClock::time_point> last_;
};

}  // namespace qinvara::webview
