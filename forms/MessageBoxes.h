// The boxes the form layer shows: a handler's message, the address a
// browser could not be given, a start that failed.
#pragma once

#include <string>

#include "forms/Platform.h"
#include "forms/WindowRegistry.h"
#include "text/Text.h"

namespace qinvara::forms {

MessageBox HandlerMessage(const Text& text, const Text& caption);
// A hand-off that fails must not leave the user with nothing: the address
// is given to copy into a browser by hand.
MessageBox AddressToCopy(const std::string& utf8Address);
MessageBox StartFailed(const std::string& utf8Message);

// Shows a box task-modally: every window is disabled until it is closed.
void RunMessageBox(Platform& platform, const WindowRegistry& windows, const MessageBox& box);

}  // namespace qinvara::forms
