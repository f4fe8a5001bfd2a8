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

forms::ControlRef SearchBox(forms::FormLayer& layer) {
    return layer.Control(kMainWindow, "SearchBox");
}
forms::ControlRef ResultView(forms::FormLayer& layer) {
    return layer.Control(kMainWindow, "ResultView");
}
forms::ControlRef HomeWatchTimer(forms::FormLayer& layer) {
    return layer.Control(kMainWindow, "HomeWatchTimer");
}

}  // namespace

void RunSearch(forms::FormLayer& layer) {
    forms::ControlRef box = SearchBox(layer);
    const Text query = RemoveAllSpaces(box.GetText());
    box.SetText(query);
    if (query.empty()) {
        layer.ShowMessage(FromUtf8("没有输入搜索关键词，请重新输入。"), FromUtf8("输入错误"));
        return;
    }
    forms::ControlRef view = ResultView(layer);
    // The new results come without the last page's find bar.
    view.Find(webview::FindCommand::Close);
    view.SetVisible(true);
    view.SetAddress(SearchUrl(query));
    HomeWatchTimer(layer).SetPeriod(kHomeWatchPeriod);
    view.SetLeft(kResultsPlace.left);
    view.SetTop(kResultsPlace.top);
    view.SetHeight(kResultsPlace.height);
    view.SetWidth(kResultsPlace.width);
}

void SearchFor(forms::FormLayer& layer, const Text& query) {
    SearchBox(layer).SetText(query);
    RunSearch(layer);
}

void CloseResults(forms::FormLayer& layer) {
    HomeWatchTimer(layer).SetPeriod(0);
    forms::ControlRef view = ResultView(layer);
    view.Find(webview::FindCommand::Close);
    view.SetAddress(Text(""));
    view.SetVisible(false);
}

void CheckHomePage(forms::FormLayer& layer) {
    forms::ControlRef view = ResultView(layer);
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
    ResultView(layer).Prepare(SearchUrl(Text()));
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
    ResultView(layer).GoBack();
    return forms::Reply::Nothing;
}

forms::Reply ForwardButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    ResultView(layer).GoForward();
    return forms::Reply::Nothing;
}

forms::Reply ZoomResults(forms::FormLayer& layer, webview::ZoomChange change) {
    forms::ControlRef view = ResultView(layer);
    if (view.IsVisible()) view.Zoom(change);
    return forms::Reply::Nothing;
}

forms::Reply FindInResults(forms::FormLayer& layer, webview::FindCommand command) {
    forms::ControlRef view = ResultView(layer);
    if (view.IsVisible()) view.Find(command);
    return forms::Reply::Nothing;
}

forms::Reply HomeWatchTimerTick(forms::FormLayer& layer, const forms::EventArgs&) {
    CheckHomePage(layer);
    return forms::Reply::Nothing;
}

}  // namespace qinvara
