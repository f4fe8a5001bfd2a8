/*
 * Builds the About window's form once and shows it modally while MainWindow is hidden.
 * AboutLabelPressed calls OpenAboutWindow. That hides MainWindow, then runs the form that
 * AboutWindowForm built from MakeAboutWindow on its first call. The form binds the statement label
 * to a message box and the site label to the maker's page. It also binds the window's destruction
 * to AboutWindowWillBeDestroyed, which shows MainWindow again. The hide and that show work as one
 * pair.
 */
#include "about/AboutWindow.h"

#include "app/ProgramWindows.h"
#include "hosts/Hosts.h"
#include "text/CodePage.h"

namespace qinvara {
namespace {

using forms::Reply;

// The About window's controls, in form order.
constexpr forms::LabelKey kSiteLinkLabel{kAboutWindow, "SiteLinkLabel"};
constexpr forms::LabelKey kStatementLabel{kAboutWindow, "StatementLabel"};
constexpr forms::RichTextKey kIntroBox{kAboutWindow, "IntroBox"};
constexpr forms::LabelKey kVersionLabel{kAboutWindow, "VersionLabel"};
constexpr forms::LabelKey kProductNameLabel{kAboutWindow, "ProductNameLabel"};
constexpr forms::PictureKey kAboutIconBox{kAboutWindow, "AboutIconBox"};

// The legal statement is empty in this version; the caption carries the meaning.
constexpr const char* kStatementText = "";

// The paragraph opens with a four-space indent. After the CRLF line break, 38 spaces indent the
// closing signature line inside the 328-pixel-wide box.
std::string IntroText() {
    return "    "
           "随着谷歌搜索遭受中国大陆封锁，大量网民无法直接访问谷歌，为解决这一问题，Venmoor研发此工"
           "具："
           "Qinvara，它可以让你无缝、轻松使用谷歌搜索引擎。\r\n" +
           std::string(38, ' ') + "2014年11月10日";
}

// Built at each press from SiteHost, so the page follows whichever host that constant names.
Text AboutPageUrl() { return Text("http://") + Text(SiteHost) + Text("/cn/cp/qvnr.html?gywm"); }

Reply StatementLabelPressed(forms::FormLayer& layer, const forms::EventArgs&) {
    // The message box's title repeats the label's own words.
    layer.ShowMessage(FromUtf8(kStatementText), FromUtf8("软件声明"));
    return Reply::Nothing;
}

Reply SiteLinkLabelPressed(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.OpenUrl(AboutPageUrl());
    return Reply::Nothing;
}

// Shows MainWindow again as the About window goes, undoing the hide in OpenAboutWindow. Without
// this binding MainWindow would stay hidden after the About window closes.
Reply AboutWindowWillBeDestroyed(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.SetVisible(kMainWindow, true);
    return Reply::Nothing;
}

forms::Form MakeAboutWindow() {
    using forms::Control;
    using forms::Label;
    // Only the intro box uses this font. The families are tried in order, down to the generic
    // serif.
    const forms::Font songti{.family = "SimSun, Noto Serif CJK SC, serif", .points = 9};
    return {
        .window =
            {
                .name = kAboutWindow,
                .caption = "关于我们",
                .width = 359,
                .height = 230,
                .border = forms::Border::Fixed,
                .backgroundColour = forms::kWhite,
                .icon = forms::WindowIcon::BlueG,
                .startCentred = true,
                .escCloses = true,
                .moveByBody = false,
                .showInTaskbar = false,
            },
        .controls =
            {
                Label(kSiteLinkLabel, {88, 171, 56, 16}, "软件官网", {0, 0, 255}, {}, true),
                Label(kStatementLabel, {16, 168, 64, 24}, "软件声明", {128, 0, 0}),
                Control(kIntroBox, {.at = {16, 88, 328, 72},
                                    .tabStop = true,
                                    .props = {.text = IntroText(), .font = songti},
                                    .accessibleName = "软件介绍"}),
                Label(kVersionLabel, {89, 56, 63, 16}, "版本：1.0", forms::kBlack),
                Label(kProductNameLabel, {56, 24, 160, 24}, "Qinvara", forms::kBlack,
                      {.pixelHeight = 21, .weight = 400}),
                Control(kAboutIconBox, {.at = {288, 24, 32, 32},
                                        .props = {Artwork::BlueG32},
                                        .accessibleName = "Qinvara 图标"}),
            },
        .bindings =
            {
                {kStatementLabel, forms::Event::LeftMousePressed, &StatementLabelPressed},
                {kSiteLinkLabel, forms::Event::LeftMousePressed, &SiteLinkLabelPressed},
                {forms::kThisWindow, forms::Event::WillBeDestroyed, &AboutWindowWillBeDestroyed},
            },
    };
}

}  // namespace

// The hide comes before Exec, since Exec shows the window modally. The matching show is bound to
// the About window's destruction, not placed after this call.
void OpenAboutWindow(forms::FormLayer& layer) {
    layer.SetVisible(kMainWindow, false);
    layer.Exec(AboutWindowForm());
}

Reply AboutLabelPressed(forms::FormLayer& layer, const forms::EventArgs&) {
    OpenAboutWindow(layer);
    return Reply::Nothing;
}

// A function-local static: the form, with its intro text, is built once on the first call. Every
// later call returns that same object.
const forms::Form& AboutWindowForm() {
    static const forms::Form form = MakeAboutWindow();
    return form;
}

}  // namespace qinvara
