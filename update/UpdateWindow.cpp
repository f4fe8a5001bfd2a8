/*
 * Builds the update reminder as a form table of one window, ten controls and three event bindings.
 * When the window is created, its handler hides the main window and fills the latest-version label
 * and the notes box from two blocking fetches, one after the other, that share the check's
 * deadline and are each capped at 256 KiB. Either button unloads the reminder and ends the program
 * with status 0; the download button first opens the download page in the browser.
 */
#include "update/UpdateWindow.h"

#include <string>
#include <utility>

#include "app/ProgramWindows.h"
#include "forms/FormLayer.h"
#include "update/BytesToText.h"
#include "update/HttpFetch.h"
#include "update/UpdateAddresses.h"
#include "update/UpdateLimits.h"

namespace qinvara {
namespace {

using forms::Reply;

// The reminder's controls, in form order.
constexpr forms::EditKey kUpdateNotesBox{kUpdateWindow, "UpdateNotesBox"};
constexpr forms::LabelKey kNotesCaption{kUpdateWindow, "NotesCaption"};
constexpr forms::LabelKey kSeparatorLabel{kUpdateWindow, "SeparatorLabel"};
constexpr forms::PushButtonKey kDeclineButton{kUpdateWindow, "DeclineButton"};
constexpr forms::PushButtonKey kDownloadButton{kUpdateWindow, "DownloadButton"};
constexpr forms::LabelKey kLatestVersionCaption{kUpdateWindow, "LatestVersionCaption"};
constexpr forms::LabelKey kLatestVersionLabel{kUpdateWindow, "LatestVersionLabel"};
constexpr forms::LabelKey kCurrentVersionLabel{kUpdateWindow, "CurrentVersionLabel"};
constexpr forms::LabelKey kCurrentVersionCaption{kUpdateWindow, "CurrentVersionCaption"};
constexpr forms::LabelKey kBannerLabel{kUpdateWindow, "BannerLabel"};

// Runs inside the Created binding, so both fetches hold up the window's creation; because they
// share one deadline, a slow first fetch leaves that much less time for the second.
Reply UpdateWindowCreated(forms::FormLayer& layer, FetchClock::time_point deadline) {
    layer.SetVisible(kMainWindow, false);
    // Each fetch stands on its own: a failed one leaves only its control
    // empty, and one cut off by the check's deadline shows what arrived.
    const FetchLimits limits{deadline, kUpdateTextMostBytes};
    // An empty or failed fetch gives an empty label, replacing the text the form gave it.
    layer.Control(kLatestVersionLabel).SetText(BytesToText(HttpFetch(LatestVersionUrl(), limits)));
    layer.Control(kUpdateNotesBox).SetText(BytesToText(HttpFetch(UpdateNotesUrl(), limits)));
    return Reply::Nothing;
}

// Opens the page and then ends the program with status 0 instead of going back to the start.
Reply DownloadButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.OpenUrl(DownloadPageUrl());
    layer.UnloadWindow(kUpdateWindow);
    layer.EndProgram(0);
}

// Ends the program the same way as the download button, but without opening the page.
Reply DeclineButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.UnloadWindow(kUpdateWindow);
    layer.EndProgram(0);
}

// The reminder's labels are black, in bold where they give a version.
// A label whose text a screen reader should not read out gets a name.
forms::ControlSpec Label(forms::LabelKey key, forms::Bounds at, std::string text, bool bold = false,
                         forms::Align align = forms::Align::Left, std::string accessibleName = {}) {
    // A bold label gets a 12-pixel font of weight 700; any other label gets the default Font.
    forms::ControlSpec label =
        forms::Label(key, at, std::move(text), forms::kBlack,
                     bold ? forms::Font{.pixelHeight = 12, .weight = 700} : forms::Font{});
    // std::get throws if the spec's props do not hold LabelProps.
    std::get<forms::LabelProps>(label.props).align = align;
    // Empty unless given; among the labels here only the separator passes a name.
    label.accessibleName = std::move(accessibleName);
    return label;
}

}  // namespace

// The deadline is captured by value in the Created binding, so the form can be executed after this
// call returns.
forms::Form UpdateWindowForm(FetchClock::time_point deadline) {
    using forms::Control;
    return {
        .window =
            {
                .name = kUpdateWindow,
                .caption = "Venmoor产品自动更新提醒！",
                .width = 394,
                .height = 328,
                .border = forms::Border::Fixed,
                .icon = forms::WindowIcon::BlueG,
                .startCentred = true,
                .escCloses = true,
                .showInTaskbar = false,
            },
        .controls =
            {
                Control(kUpdateNotesBox, {.at = {7, 97, 377, 127},
                                          .tabStop = true,
                                          .props = {.multiLine = true},
                                          .accessibleName = "更新信息"}),
                Label(kNotesCaption, {8, 77, 120, 16}, "更新信息："),
                // Wider than the window: the reminder shows the middle of a dashed line.
                Label(kSeparatorLabel, {-8, 59, 784, 24}, std::string(290, '-'), false,
                      forms::Align::Centre, "分隔线"),
                Control(
                    kDeclineButton,
                    {.at = {48, 258, 88, 24}, .tabStop = true, .props = {.text = "不了，谢谢！"}}),
                Control(kDownloadButton, {.at = {233, 237, 144, 48},
                                          .tabStop = true,
                                          .props = {.text = "立即果断前往官方下载"}}),
                Label(kLatestVersionCaption, {201, 39, 64, 16}, "最新版本："),
                Label(kLatestVersionLabel, {273, 35, 56, 24}, "透明标签", true),
                Label(kCurrentVersionLabel, {90, 36, 70, 24}, "1.0", true),
                Label(kCurrentVersionCaption, {26, 32, 64, 32}, "当前版本："),
                Label(kBannerLabel, {80, 11, 216, 16}, "Qinvara新版本已发布！请及时更新！"),
            },
        .bindings =
            {
                {forms::kThisWindow, forms::Event::Created,
                 [deadline](forms::FormLayer& layer, const forms::EventArgs&) {
                     return UpdateWindowCreated(layer, deadline);
                 }},
                {kDownloadButton, forms::Event::Clicked, &DownloadButtonClicked},
                {kDeclineButton, forms::Event::Clicked, &DeclineButtonClicked},
            },
    };
}

}  // namespace qinvara
