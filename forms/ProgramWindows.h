// The program's windows by the names their forms give them. Declared once,
// so that a handler that reaches another window by a misspelt name does
// not compile.
#pragma once

#include "forms/FormTable.h"

namespace qinvara::forms {

inline constexpr WindowName kMainWindow{"MainWindow"};
inline constexpr WindowName kAboutWindow{"AboutWindow"};
inline constexpr WindowName kUpdateWindow{"UpdateWindow"};

}  // namespace qinvara::forms
