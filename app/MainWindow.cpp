/*
 * Builds MainWindow's form and owns it together with the update check that its creation handler
 * runs. MakeMainWindow lays out the borderless window, its controls and bindings, then adds the
 * result view's zoom and find keys. In builds without the update check, it also strips the hidden
 * counter view and the window's Created binding. The Created handler keeps a reference to
 * updateCheck_, so that member must be built before the form and outlive it. PrepareRequests comes
 * first at start and SendRequests once the toolkit is open. Without the check, both do nothing.
 */
#include "app/MainWindow.h"

#include <algorithm>

#include "about/AboutWindow.h"
#include "app/MainWindowButtons.h"
#include "app/ProgramWindows.h"
#include "hosts/Hosts.h"
#include "keys/KeyCodes.h"
#include "search/QueryFromWords.h"
#include "search/Search.h"
#include "update/UpdateCheck.h"
#include "webview/PageFind.h"
#include "webview/PageZoom.h"

namespace qinvara {
namespace {

using forms::Control;
using forms::Event;
using forms::ImageButton;

// The hidden StatsView loads this page as the window is made; UpdateHost supplies the host.
std::string CounterPageUrl() {
    return std::string("http://") + UpdateHost + "/id/qvnr.html?1.0bata1";
}

// A packager's build may make no request of its own at start
// (QINVARA_UPDATE_CHECK=OFF): no update check and no counter page.
void LeaveOutStartRequests(forms::Form& form) {
    // Controls are matched by name, so only the StatsView entry is removed.
    std::erase_if(form.controls,
                  [](const forms::ControlSpec& c) { return c.name == kStatsView.name; });
    // Drops every Created binding of the window itself; in the form above, that is only the update
    // check's.
    std::erase_if(form.bindings, [](const forms::Binding& b) {
        return b.control == forms::kThisWindow && b.event == Event::Created;
    });
}

// The update check ends before the window is first shown; its request went
// out as the window was being made.
forms::Form MakeMainWindow(UpdateCheck& updateCheck) {
    forms::Form form{
        .window =
            {
                .name = kMainWindow,
                .caption = "Sendrow",
                .width = 1000,
                .height = 600,
                .border = forms::Border::None,
                .minimizeBox = true,
                .maximizeBox = true,
                .backgroundPicture = Artwork::MainBackground,
                .icon = forms::WindowIcon::ProgramIcon,
                .startCentred = true,
                .escCloses = true,
                .moveByBody = true,
                .showInTaskbar = true,
                .visible = true,
            },
        // Form order: each control lies above every control after it.
        .controls =
            {
                Control(kStatsView, {.at = {184, 8, 16, 16},
                                     .visible = false,
                                     .props = {.address = CounterPageUrl()}}),
                forms::Label(kAboutLabel, {872, 8, 24, 16}, "关于", forms::kWhite),
                Control(kHomeWatchTimer,
                        {.at = {208, 8, 16, 16}, .visible = false, .props = {.period = 0}}),
                // Image buttons: name, {left, top, width, height}, {normal, hover, pressed},
                // what a screen reader calls it.
                ImageButton(kBackButton, {757, 2, 29, 26},
                            {Artwork::BackNormal, Artwork::BackHover, Artwork::BackPressed},
                            "后退"),
                ImageButton(
                    kForwardButton, {796, 2, 29, 26},
                    {Artwork::ForwardNormal, Artwork::ForwardHover, Artwork::ForwardPressed},
                    "前进"),
                ImageButton(kHomeButton, {714, 2, 29, 26},
                            {Artwork::HomeNormal, Artwork::HomeHover, Artwork::HomePressed},
                            "主页"),
                Control(kResultView, {.at = {128, 168, 48, 48},
                                      .visible = false,
                                      .tabStop = true,
                                      .props = {.silent = true},
                                      .accessibleName = "搜索结果"}),
                ImageButton(
                    kMinimizeButton, {951, 2, 20, 20},
                    {Artwork::MinimizeNormal, Artwork::MinimizeHover, Artwork::MinimizePressed},
                    "最小化"),
                ImageButton(kCloseButton, {975, 5, 20, 20},
                            {Artwork::CloseNormal, Artwork::CloseHover, Artwork::ClosePressed},
                            "关闭"),
                ImageButton(kSearchButton, {670, 259, 70, 30},
                            {Artwork::SearchNormal, Artwork::SearchHover, Artwork::SearchPressed},
                            "搜索"),
                Control(kSearchBox, {.at = {366, 260, 288, 30},
                                     .tabStop = true,
                                     .props = {.font = {.pixelHeight = 21, .weight = 400},
                                               .maxBytes = kQueryBytes},
                                     .accessibleName = "搜索关键词"}),
            },
        // {control (or the window itself), event, handler}
        .bindings =
            {
                {forms::kThisWindow, Event::Created,
                 [&updateCheck](forms::FormLayer& layer, const forms::EventArgs&) {
                     // Runs when the window is created. The reference points at MainWindow's
                     // member, which is declared before form_ and so outlives every binding.
                     updateCheck.Run(layer);
                     return forms::Reply::Nothing;
                 }},
                {kAboutLabel, Event::LeftMousePressed, &AboutLabelPressed},
                {kHomeWatchTimer, Event::Tick, &HomeWatchTimerTick},
                {kBackButton, Event::Clicked, &BackButtonClicked},
                {kForwardButton, Event::Clicked, &ForwardButtonClicked},
                {kHomeButton, Event::Clicked, &HomeButtonClicked},
                {kMinimizeButton, Event::Clicked, &MinimizeButtonClicked},
                {kCloseButton, Event::Clicked, &CloseButtonClicked},
                {kSearchButton, Event::Clicked, &SearchButtonClicked},
                {kSearchBox, Event::KeyPressed, &SearchBoxKeyPressed},
            },
        // A browser's keys, and the About window's, wherever the focus is:
        // {key, modifiers, handler}.
        .keys =
            {
                {vk::Left, modifier::Alt, &BackButtonClicked},
                {vk::Right, modifier::Alt, &ForwardButtonClicked},
                {vk::Home, modifier::Alt, &HomeButtonClicked},
                {vk::F1, 0, &AboutLabelPressed},
            },
    };
    // A browser's zoom and find keys, for the result view, wherever the focus is.
    for (const webview::ZoomKey& key : webview::ZoomKeys()) {
        // Each key's zoom change is captured by value into its own handler.
        form.keys.push_back(
            {key.virtualKey, key.modifiers,
             [change = key.change](forms::FormLayer& layer, const forms::EventArgs&) {
                 return ZoomResults(layer, change);
             }});
    }
    // Likewise, each find command is captured by value for its key.
    for (const webview::FindKey& key : webview::FindKeys()) {
        form.keys.push_back(
            {key.virtualKey, key.modifiers,
             [command = key.command](forms::FormLayer& layer, const forms::EventArgs&) {
                 return FindInResults(layer, command);
             }});
    }
    // A compile-time choice: with the check off, the form never holds the counter view or the
    // Created handler, so no request leaves at start.
    if constexpr (!QINVARA_UPDATE_CHECK) LeaveOutStartRequests(form);
    return form;
}

}  // namespace

// updateCheck_ is initialised before form_, by declaration order, so MakeMainWindow receives a
// reference to an object already built.
MainWindow::MainWindow() : form_(MakeMainWindow(updateCheck_)) {}

// Present only in builds with the update check; otherwise the body compiles to nothing.
void MainWindow::PrepareRequests() {
    if constexpr (QINVARA_UPDATE_CHECK) UpdateCheck::Prepare();
}

// Starts the request whose answer the Created handler's Run uses. It belongs after PrepareRequests
// and before the form is loaded.
void MainWindow::SendRequests() {
    if constexpr (QINVARA_UPDATE_CHECK) updateCheck_.Begin();
}

}  // namespace qinvara
