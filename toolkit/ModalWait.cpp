/*
 * Exec runs the loop only when End has not come yet; End quits it only while it runs.
 */
#include "toolkit/ModalWait.h"

namespace qinvara {

ModalResult ModalWait::Exec() {
    if (!result_) {
        running_ = true;
        loop_->Run();
        running_ = false;
    }
    return *result_;
}

void ModalWait::End(ModalResult result) {
    if (result_) return;
    result_ = result;
    if (running_) loop_->Quit();
}

}  // namespace qinvara
