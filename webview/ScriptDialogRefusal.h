// How a page's script dialog is answered when nobody is asked: as a user who
// cancels it would answer, except that a page asking before it is left is
// let go, so that it cannot hold the view on a page nobody answers for.
#pragma once

namespace qinvara::webview {

enum class ScriptDialogKind {
    Alert,     // a message: nothing to answer
    Confirm,   // yes or no
    Prompt,    // a line of text, or none
    LeavePage  // whether the page may be left for another
};

// Whether a refused dialog of `kind` is confirmed; any other is cancelled
// (a prompt gets no text).
constexpr bool RefusalConfirms(ScriptDialogKind kind) {
    switch (kind) {
        case ScriptDialogKind::LeavePage:
            return true;
        case ScriptDialogKind::Alert:
        case ScriptDialogKind::Confirm:
        case ScriptDialogKind::Prompt:
            return false;
    }
    return false;
}

}  // namespace qinvara::webview
