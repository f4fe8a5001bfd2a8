// A search asked for from outside the window: words on the command line, a
// later start's, the desktop's search. It runs as if typed into the field
// and searched, but never before the start is done (the update check and its
// reminder), and it never shows the empty query's message.
#pragma once

#include "forms/FormLayer.h"
#include "text/Text.h"

namespace qinvara {

class OutsideSearch {
  public:
    // Searches for `query` now, or once the start is done; a later query
    // asked for meanwhile takes the place of an earlier one. An empty query
    // searches for nothing.
    void Ask(forms::FormLayer& layer, const Text& query);
    // MainWindow is up: a query waiting for it is searched for.
    void StartDone(forms::FormLayer& layer);

  private:
    void Search(forms::FormLayer& layer, const Text& query);

    bool started_ = false;
    Text waiting_;
};

}  // namespace qinvara
