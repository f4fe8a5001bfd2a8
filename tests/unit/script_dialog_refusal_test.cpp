// How a script dialog nobody is asked is answered.
#include <gtest/gtest.h>

#include "webview/ScriptDialogRefusal.h"

namespace qinvara::webview {
namespace {

// Only LeavePage maps to true. A refusal confirms that the page may be left, while alert, confirm
// and prompt are all answered as if cancelled.
TEST(ScriptDialogRefusal, ARefusedDialogIsCancelledExceptThatAPageIsLetGo) {
    struct Case {
        const char* what;
        ScriptDialogKind kind;
        bool confirmed;
    };
    const Case cases[] = {
        {"an alert is dismissed", ScriptDialogKind::Alert, false},
        {"a confirm gets cancel", ScriptDialogKind::Confirm, false},
        {"a prompt gets no text", ScriptDialogKind::Prompt, false},
        {"a page asking before it is left is let go", ScriptDialogKind::LeavePage, true},
    };
    // The streamed description names the failing row, since every row runs through the same
    // expectation.
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalConfirms(c.kind), c.confirmed) << c.what;
    }
}

}  // namespace
}  // namespace qinvara::webview
