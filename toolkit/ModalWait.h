// The one modal wait, in the manner of a dialog's exec(): the call that
// shows a modal window, box or dialog owns a nested loop and returns how it
// ended. Every modal wait of the program is one of these, on whichever
// platform's loop.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "toolkit/EventLoop.h"

namespace qinvara {

// How a modal window, box or dialog ended.
enum class ModalResult {
    NotShown,        // it could not be made
    BroughtForward,  // it was up already: it came forward, and nobody waited
    Closed,          // it went without a yes: its close box, Esc, Cancel, OK on a box
    Accepted,        // a dialog's yes (the save chooser's Save)
};

class ModalWait {
  public:
    explicit ModalWait(std::unique_ptr<EventLoop> loop) : loop_(std::move(loop)) {}
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;

    // Runs the nested loop until End and returns what End was given; at
    // once when End came first (the window went while it was being shown).
    // Once per wait.
    ModalResult Exec();
    // Exec returns `result` once the event being handled now is done. Only
    // the first End counts.
    void End(ModalResult result);

  private:
    std::unique_ptr<EventLoop> loop_;
    std::optional<ModalResult> result_;
    bool running_ = false;
};

}  // namespace qinvara
