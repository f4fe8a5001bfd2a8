// The program's windows by the names their forms give them, and MainWindow's
// controls by their keys. Declared once, so that a handler that reaches a
// window or a control by a misspelt name, or asks a control for what its
// kind does not do, does not compile. The features' handlers reach these
// too (search/ MainWindow's search page, about/ and update/ MainWindow
// itself): it is the one header of app/ that they include, names and no
// code. About's and the reminder's controls are declared in their own files.
#pragma once

#include "forms/FormTable.h"

namespace qinvara {

inline constexpr forms::WindowName kMainWindow{"MainWindow"};
inline constexpr forms::WindowName kAboutWindow{"AboutWindow"};
inline constexpr forms::WindowName kUpdateWindow{"UpdateWindow"};

// MainWindow's controls, in form order: the title strip's and the search
// page's, which search/ drives.
inline constexpr forms::WebViewKey kStatsView{kMainWindow, "StatsView"};
inline constexpr forms::LabelKey kAboutLabel{kMainWindow, "AboutLabel"};
inline constexpr forms::TimerKey kHomeWatchTimer{kMainWindow, "HomeWatchTimer"};
inline constexpr forms::ImageButtonKey kBackButton{kMainWindow, "BackButton"};
inline constexpr forms::ImageButtonKey kForwardButton{kMainWindow, "ForwardButton"};
inline constexpr forms::ImageButtonKey kHomeButton{kMainWindow, "HomeButton"};
inline constexpr forms::WebViewKey kResultView{kMainWindow, "ResultView"};
inline constexpr forms::ImageButtonKey kMinimizeButton{kMainWindow, "MinimizeButton"};
inline constexpr forms::ImageButtonKey kCloseButton{kMainWindow, "CloseButton"};
inline constexpr forms::ImageButtonKey kSearchButton{kMainWindow, "SearchButton"};
inline constexpr forms::EditKey kSearchBox{kMainWindow, "SearchBox"};

}  // namespace qinvara
