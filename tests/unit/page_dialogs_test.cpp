// Which dialogs a page may open, and how many.
#include <gtest/gtest.h>

#include "tests/unit/view_states.h"
#include "webview/PageRequests.h"

namespace qinvara::webview {
namespace {

// One request case: the dialog asked for, the view it comes from, whether it follows the user's
// input, and the answer it must get.
struct DialogCase {
    const char* what;
    PageRequest request;
    ViewState view;
    bool followsUserInput;
    PageAnswer answer;
};

// Each case uses a fresh PageDialogs, so no earlier dialog counts against it. Here the counter
// page gets only its own box, and only for an alert. Results print only after user input and only
// while visible. A page window hands alerts and file choosers to the engine.
TEST(PageDialogs, EachRequestIsAnsweredByWhoCanSeeThePage) {
    const DialogCase cases[] = {
        {"the counter page prints", PageRequest::Print, kCounter, false, PageAnswer::Refuse},
        {"the counter page prints on a key nobody pressed", PageRequest::Print, kCounter, true,
         PageAnswer::Refuse},
        {"the counter page chooses a file", PageRequest::FileChooser, kCounter, false,
         PageAnswer::Refuse},
        {"the counter page asks for a password", PageRequest::Authentication, kCounter, false,
         PageAnswer::Refuse},
        {"the counter page's alert", PageRequest::ScriptDialog, kCounter, false,
         PageAnswer::OwnBox},
        {"results print by themselves", PageRequest::Print, kResults, false, PageAnswer::Refuse},
        {"results print on the user's click", PageRequest::Print, kResults, true,
         PageAnswer::Engine},
        {"hidden results print", PageRequest::Print, kHiddenResults, true, PageAnswer::Refuse},
        {"results' alert", PageRequest::ScriptDialog, kResults, true, PageAnswer::Refuse},
        {"results choose a file", PageRequest::FileChooser, kResults, true, PageAnswer::Refuse},
        {"results ask for a password", PageRequest::Authentication, kResults, true,
         PageAnswer::Refuse},
        {"a loud page window's alert", PageRequest::ScriptDialog, kPageWindow, false,
         PageAnswer::Engine},
        {"a loud page window chooses a file", PageRequest::FileChooser, kPageWindow, false,
         PageAnswer::Engine},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        PageDialogs dialogs;
        EXPECT_EQ(dialogs.Decide(c.request, c.view, c.followsUserInput), c.answer);
    }
}

// Once one print dialog is granted, every further print is refused, from any view, until Closed is
// called.
TEST(PageDialogs, OnePrintDialogAtATime) {
    PageDialogs dialogs;
    ASSERT_EQ(dialogs.Decide(PageRequest::Print, kResults, true), PageAnswer::Engine);
    EXPECT_EQ(dialogs.Decide(PageRequest::Print, kResults, true), PageAnswer::Refuse);
    EXPECT_EQ(dialogs.Decide(PageRequest::Print, kPageWindow, true), PageAnswer::Refuse);
    dialogs.Closed();
    EXPECT_EQ(dialogs.Decide(PageRequest::Print, kResults, true), PageAnswer::Engine);
}

// Each round grants one box to the hidden counter page, refuses a second box while it is open, and
// then closes it. After kMostBackgroundDialogs rounds the page gets no more boxes, yet a print
// from visible results after a click is still granted.
TEST(PageDialogs, TheHiddenPageShowsOneBoxAtATimeAndOnlyAFewInARun) {
    PageDialogs dialogs;
    for (int shown = 0; shown < PageDialogs::kMostBackgroundDialogs; ++shown) {
        ASSERT_EQ(dialogs.Decide(PageRequest::ScriptDialog, kCounter, false), PageAnswer::OwnBox)
            << shown;
        EXPECT_EQ(dialogs.Decide(PageRequest::ScriptDialog, kCounter, false), PageAnswer::Refuse)
            << "a second box while one is open";
        dialogs.Closed();
    }
    EXPECT_EQ(dialogs.Decide(PageRequest::ScriptDialog, kCounter, false), PageAnswer::Refuse)
        << "no more boxes this run";
    EXPECT_LE(PageDialogs::kMostBackgroundDialogs, 5);
    // A page the user sees and clicks still prints.
    EXPECT_EQ(dialogs.Decide(PageRequest::Print, kResults, true), PageAnswer::Engine);
}

}  // namespace
}  // namespace qinvara::webview
