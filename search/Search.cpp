#include "search/Search.h"

#include "app/ProgramWindows.h"
#include "keys/KeyCodes.h"
#include "search/RemoveAllSpaces.h"
#include "search/SearchAddresses.h"
#include "text/CodePage.h"

namespace qinvara {
namespace {

// The results cover the window below its title strip, leaving its one-pixel
// border.
constexpr forms::Bounds kResultsPlace{.left = 1, .top = 29, .width = 998, .height = 570};
// The home-page watch looks as often as the timer can, so that the view
// goes as the home page arrives.
constexpr int kHomeWatchPeriod = 1;

}  // namespace

void RunSearch(forms::FormLayer& layer) {
    forms::EditRef box = layer.Control(kSearchBox);
    const Text query = RemoveAllSpaces(box.GetText());
    box.SetText(query);
    if (query.empty()) {
        layer.ShowMessage(FromUtf8("没有输入搜索关键词，请重新输入。"), FromUtf8("输入错误"));
        return;
    }
    forms::WebViewRef view = layer.Control(kResultView);
    // The new results come without the last page's find bar.
    view.Find(webview::FindCommand::Close);
    view.SetVisible(true);
    view.SetAddress(SearchUrl(query));
    layer.Control(kHomeWatchTimer).SetPeriod(kHomeWatchPeriod);
    view.SetLeft(kResultsPlace.left);
    view.SetTop(kResultsPlace.top);
    view.SetHeight(kResultsPlace.height);
    view.SetWidth(kResultsPlace.width);
}

void SearchFor(forms::FormLayer& layer, const Text& query) {
    layer.Control(kSearchBox).SetText(query);
    RunSearch(layer);
}

void CloseResults(forms::FormLayer& layer) {
    layer.Control(kHomeWatchTimer).SetPeriod(0);
    forms::WebViewRef view = layer.Control(kResultView);
    view.Find(webview::FindCommand::Close);
    view.SetAddress(Text(""));
    view.SetVisible(false);
}

void CheckHomePage(forms::FormLayer& layer) {
    forms::WebViewRef view = layer.Control(kResultView);
    // Every entry is compared with a fresh read, match or not.
    for (const Text& home : HomePageAddresses()) {
        if (view.AddressIs(home)) {
            view.Find(webview::FindCommand::Close);
            view.SetVisible(false);
        }
    }
}

forms::Reply SearchBoxKeyPressed(forms::FormLayer& layer, const forms::EventArgs& args) {
    // Someone is typing a query: the result view gets ready for it meanwhile,
    // so the first search is as quick as the ones after it.
    layer.Control(kResultView).Prepare(SearchUrl(Text()));
    if (args.keyCode == vk::Return) RunSearch(layer);
    return forms::Reply::Nothing;
}

forms::Reply SearchButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    RunSearch(layer);
    return forms::Reply::Nothing;
}

forms::Reply HomeButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    CloseResults(layer);
    return forms::Reply::Nothing;
}

forms::Reply BackButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.Control(kResultView).GoBack();
    return forms::Reply::Nothing;
}

forms::Reply ForwardButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.Control(kResultView).GoForward();
    return forms::Reply::Nothing;
}

forms::Reply ZoomResults(forms::FormLayer& layer, webview::ZoomChange change) {
    forms::WebViewRef view = layer.Control(kResultView);
    if (view.IsVisible()) view.Zoom(change);
    return forms::Reply::Nothing;
}

forms::Reply FindInResults(forms::FormLayer& layer, webview::FindCommand command) {
    forms::WebViewRef view = layer.Control(kResultView);
    if (view.IsVisible()) view.Find(command);
    return forms::Reply::Nothing;
}

forms::Reply HomeWatchTimerTick(forms::FormLayer& layer, const forms::EventArgs&) {
    CheckHomePage(layer);
    return forms::Reply::Nothing;
}

}  // namespace qinvara
