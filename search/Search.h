// The search page of MainWindow and the result view laid over it.
#pragma once

#include "forms/FormLayer.h"
#include "webview/PageFind.h"
#include "webview/PageZoom.h"

namespace qinvara {

// Cleans the query in SearchBox and sends ResultView to the mirror's results.
void RunSearch(forms::FormLayer& layer);
// Puts `query` into SearchBox and runs the search, as Enter there would.
void SearchFor(forms::FormLayer& layer, const Text& query);
// Stops the home-page watch and takes the result view away.
void CloseResults(forms::FormLayer& layer);
// Hides the result view when it shows one of the mirror's home pages.
void CheckHomePage(forms::FormLayer& layer);

// Handlers bound in MainWindow's form.
forms::Reply SearchBoxKeyPressed(forms::FormLayer& layer, const forms::EventArgs& args);
forms::Reply SearchButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);
forms::Reply HomeButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);
forms::Reply BackButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);
forms::Reply ForwardButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);
// Zooms the result view's page while it is shown; a hidden view keeps its level.
forms::Reply ZoomResults(forms::FormLayer& layer, webview::ZoomChange change);
// Opens, steps or closes the find bar of the result view's page while it is shown.
forms::Reply FindInResults(forms::FormLayer& layer, webview::FindCommand command);
forms::Reply HomeWatchTimerTick(forms::FormLayer& layer, const forms::EventArgs& args);

}  // namespace qinvara
