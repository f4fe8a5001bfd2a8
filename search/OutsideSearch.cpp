#include "search/OutsideSearch.h"

#include <utility>

#include "app/ProgramWindows.h"
#include "search/Search.h"

namespace qinvara {

void OutsideSearch::Ask(forms::FormLayer& layer, const Text& query) {
    if (query.empty()) return;
    if (started_)
        Search(layer, query);
    else
        waiting_ = query;
}

void OutsideSearch::StartDone(forms::FormLayer& layer) {
    started_ = true;
    if (!waiting_.empty()) Search(layer, std::exchange(waiting_, Text()));
}

void OutsideSearch::Search(forms::FormLayer& layer, const Text& query) {
    // The program may be on its way out (the window closed from the reminder).
    if (!layer.IsLoaded(kMainWindow)) return;
    SearchFor(layer, query);
}

}  // namespace qinvara
