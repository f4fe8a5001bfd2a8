// The program's windows by the names their forms give them. Declared once,
// so that a handler that reaches another window by a misspelt name does
// not compile. The features' handlers reach these windows too (search/
// MainWindow's controls, about/ and update/ MainWindow itself): it is the
// one header of app/ that they include, names and no code.
#pragma once

#include "forms/FormTable.h"

namespace qinvara {

inline constexpr forms::WindowName kMainWindow{"MainWindow"};
inline constexpr forms::WindowName kAboutWindow{"AboutWindow"};
inline constexpr forms::WindowName kUpdateWindow{"UpdateWindow"};

}  // namespace qinvara
