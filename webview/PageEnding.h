// A view's web process as it ends: which end it was, and what the view does
// next (PageProcess.h).
//
// The program ends a process itself for hanging, for passing the memory
// ceiling (PageMemory.h), and every one as the program ends; the first two
// are explained, a hung one not when a new load of the program's takes the
// page's place. A load of the program's that a hung page
// held up starts again in a new process once; if that hangs too, it is
// explained rather than started a third time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "webview/PageProcess.h"

namespace qinvara::webview {

// Why the engine says a process ended.
enum class EngineEnd { Crashed, OutOfMemory, ByProgram };

class PageEnding {
  public:
    // The program is ending the process for hanging; `explain`: the view
    // says why afterwards.
    void EndingAsHung(bool explain) {
        endingAsHung_ = true;
        explain_ = explain;
    }

    // The program is ending the process for passing the memory ceiling.
    void EndingForMemory() { endingForMemory_ = true; }

    // The engine reports the process ended for `why`: the end the view
    // follows up, or none for an end of the program's that needs no word.
    std::optional<ProcessEnd> Ended(EngineEnd why) {
        const bool asHung = std::exchange(endingAsHung_, false);
        const bool forMemory = std::exchange(endingForMemory_, false);
        switch (why) {
            case EngineEnd::Crashed:
                return ProcessEnd::Crashed;
            case EngineEnd::OutOfMemory:
                return ProcessEnd::OutOfMemory;
            case EngineEnd::ByProgram:
                if (forMemory) return ProcessEnd::OutOfMemory;
                if (asHung && explain_) return ProcessEnd::EndedAsHung;
                return std::nullopt;
        }
        return std::nullopt;
    }

    // What the view does after `end`, while the program's load of `awaited`
    // (if any) has yet to arrive.
    AfterProcessEnd After(ProcessEnd end, ViewState view, std::optional<std::string_view> awaited) {
        const bool loadAgain = awaited && *awaited != loadedAgain_;
        const AfterProcessEnd after = AfterEnd(end, view, loadAgain);
        if (after.action == AfterProcessEnd::Action::LoadAgain) loadedAgain_ = *awaited;
        return after;
    }

  private:
    bool endingAsHung_ = false;
    bool endingForMemory_ = false;
    bool explain_ = true;
    std::string loadedAgain_;  // the program's load started again once already
};

}  // namespace qinvara::webview
