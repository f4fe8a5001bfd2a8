/*
 * Builds the program's message boxes and shows them modally: ExecBox opens a box and blocks on a
 * fresh loop until the box's close callback ends the wait with Closed. ExecMessageBox wraps that
 * in a DisabledWindows guard; FailFatally shows an error, then exits.
 */
#include "forms/MessageBoxes.h"

#include <cstdlib>

#include "forms/DisabledWindows.h"
#include "text/CodePage.h"

namespace qinvara::forms {
namespace {

ModalResult ExecBox(Platform& platform, const MessageBox& box) {
    // The close callback captures the wait by reference, so the wait must outlive the box.
    ModalWait wait(platform.NewLoop());
    platform.OpenMessageBox(box, [&wait] { wait.End(ModalResult::Closed); });
    return wait.Exec();
}

}  // namespace

MessageBox HandlerMessage(const Text& text, const Text& caption) {
    return {.text = ToUtf8(text), .caption = ToUtf8(caption)};
}

MessageBox AddressToCopy(const std::string& utf8Address) {
    return {.text = "无法在浏览器中打开网页。请复制下面的网址，粘贴到浏览器的地址栏中打开：",
            .caption = "无法打开网页",
            .copyable = utf8Address};
}

MessageBox StartFailed(const std::string& utf8Message) {
    return {.kind = MessageKind::Error, .text = utf8Message, .caption = "Qinvara"};
}

ModalResult ExecMessageBox(Platform& platform, const WindowRegistry& windows,
                           const MessageBox& box) {
    // The guard is held until the function returns, so it spans the whole modal wait.
    const DisabledWindows every(platform, windows, nullptr);
    return ExecBox(platform, box);
}

void FailFatally(Platform& platform, const std::string& utf8Message) {
    // Unlike ExecMessageBox, no DisabledWindows guard is held here.
    ExecBox(platform, StartFailed(utf8Message));
    platform.Exit(kFatalExitStatus);
    std::abort();  // Exit does not return
}

}  // namespace qinvara::forms
