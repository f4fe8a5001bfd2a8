// Which dialogs a page may open, and how.
//
// A page nobody can see makes nobody answer anything: the hidden counter
// page, loaded over plain http at every start, never opens a print dialog,
// a file chooser or a password request. Its script dialogs (alert, confirm,
// prompt) are shown, as the engine would show them, in a box of the
// program's own that blocks nothing: one at a time, and only the first few
// of a run. A page prints only in answer to the user's own press or key in
// it, one print dialog at a time.
#pragma once

#include <chrono>

#include "webview/PageProcess.h"

namespace qinvara::webview {

enum class PageRequest { ScriptDialog, Print, FileChooser, Authentication };

enum class PageAnswer {
    Engine,  // the engine shows its own dialog, in the page's view
    OwnBox,  // a box of the program's own beside the window: the view is hidden
    Refuse   // answered at once as if the user had cancelled, nothing shown
};

class PageDialogs {
  public:
    // How long after the user's press or key a page's request counts as an
    // answer to it.
    static constexpr std::chrono::milliseconds kUserGestureTime{1000};
    // The script dialogs of the hidden page shown in one run.
    static constexpr int kMostBackgroundDialogs = 3;

    // What becomes of `request` from a page in `view`; `followsUserInput`
    // when the user pressed or typed in that view within kUserGestureTime.
    // A request answered Engine or OwnBox holds a dialog open until Closed.
    PageAnswer Decide(PageRequest request, ViewState view, bool followsUserInput) {
        PageAnswer answer = Rule(request, view, followsUserInput);
        if (answer == PageAnswer::Refuse) return answer;
        if (request == PageRequest::Print || view.Background()) {
            open_ = true;
            if (view.Background()) ++backgroundShown_;
        }
        return answer;
    }

    // The dialog a request opened has closed.
    void Closed() { open_ = false; }

  private:
    PageAnswer Rule(PageRequest request, ViewState view, bool followsUserInput) const {
        switch (request) {
            case PageRequest::Print:
                return view.visible && followsUserInput && !open_ ? PageAnswer::Engine
                                                                  : PageAnswer::Refuse;
            case PageRequest::ScriptDialog:
                if (view.silent) return PageAnswer::Refuse;
                if (!view.Background()) return PageAnswer::Engine;
                return !open_ && backgroundShown_ < kMostBackgroundDialogs ? PageAnswer::OwnBox
                                                                           : PageAnswer::Refuse;
            case PageRequest::FileChooser:
            case PageRequest::Authentication:
                return view.silent || view.Background() ? PageAnswer::Refuse : PageAnswer::Engine;
        }
        return PageAnswer::Refuse;
    }

    bool open_ = false;  // a print dialog, or a box of the hidden page's
    int backgroundShown_ = 0;
};

}  // namespace qinvara::webview
