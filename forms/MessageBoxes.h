// The boxes the form layer shows: a handler's message, the address a
// browser could not be given, a start that failed; each waited for in the
// one modal wait.
#pragma once

#include <string>

#include "forms/Platform.h"
#include "forms/WindowRegistry.h"
#include "text/Text.h"
#include "toolkit/ModalWait.h"

namespace qinvara::forms {

// The status of a program that could not start (a window or a picture it
// cannot make).
inline constexpr int kFatalExitStatus = 255;

MessageBox HandlerMessage(const Text& text, const Text& caption);
// A hand-off that fails must not leave the user with nothing: the address
// is given to copy into a browser by hand.
MessageBox AddressToCopy(const std::string& utf8Address);
MessageBox StartFailed(const std::string& utf8Message);

// Shows a box task-modally and returns once the user has closed it: every
// window is disabled until then.
ModalResult ExecMessageBox(Platform& platform, const WindowRegistry& windows,
                           const MessageBox& box);

// A failure the program cannot go on from: the message, then
// kFatalExitStatus. No window is disabled under the box: nothing runs after it.
[[noreturn]] void FailFatally(Platform& platform, const std::string& utf8Message);

}  // namespace qinvara::forms
