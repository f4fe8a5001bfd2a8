#include "forms/MessageBoxes.h"

#include "forms/ModalLoop.h"
#include "text/CodePage.h"

namespace qinvara::forms {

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

void RunMessageBox(Platform& platform, const WindowRegistry& windows, const MessageBox& box) {
    ModalLoop modal(platform, windows, nullptr);
    platform.OpenMessageBox(box, [&modal] { modal.Quit(); });
    modal.Run();
}

}  // namespace qinvara::forms
