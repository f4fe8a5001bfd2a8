// The empty page a view loads to get ready for its first search.
//
// The engine starts a view's web process at the view's first load, so a
// view that is likely to be sent somewhere soon loads an empty page of its
// own first, if it shows nothing yet. That page is no page of the user's:
// Back never returns to it.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace qinvara::webview {

class PreparedPage {
  public:
    static constexpr const char* kAddress = "about:blank";

    // The view is asked to get ready: true the first time, when it gets
    // ready; later asks find it ready and do nothing.
    bool Ask() { return !std::exchange(asked_, true); }

    // Whether Back may step to `back`, the history's entry behind the
    // current one (none when the current one is the first);
    // `backIsOldest` when no entry lies behind `back` itself.
    bool MayGoBackTo(std::optional<std::string_view> back, bool backIsOldest) const {
        if (!back) return false;
        return !(asked_ && backIsOldest && *back == kAddress);
    }

  private:
    bool asked_ = false;
};

}  // namespace qinvara::webview
