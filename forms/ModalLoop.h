// A modal wait, in the manner of a dialog's exec(): while it runs the other
// windows of the program are disabled, and each gets its own state back
// when it ends.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "forms/Platform.h"
#include "forms/WindowRegistry.h"

namespace qinvara::forms {

class ModalLoop {
  public:
    // Disables every window but `keep` (none: every window, as under a
    // message box).
    ModalLoop(Platform& platform, const WindowRegistry& windows, const WindowInstance* keep);
    ~ModalLoop() { Restore(); }
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // Runs a nested loop until Quit.
    void Run() { loop_->Run(); }
    void Quit() { loop_->Quit(); }
    // Gives each window disabled here the state it had. One unloaded
    // meanwhile is skipped; one loaded afresh gets the state its name had.
    void Restore();

  private:
    Platform& platform_;
    const WindowRegistry& windows_;
    std::vector<std::pair<WindowName, bool>> disabled_;
    std::unique_ptr<EventLoop> loop_;
};

}  // namespace qinvara::forms
