// The views the program shows pages in, as the rules about pages tell them
// apart: whether anyone sees the view, and whether its pages may speak to
// the user.
#pragma once

#include "webview/PageProcess.h"

namespace qinvara::webview {

inline constexpr ViewState kResults{.visible = true, .silent = true};
inline constexpr ViewState kHiddenResults{.visible = false, .silent = true};
inline constexpr ViewState kCounter{.visible = false, .silent = false};
inline constexpr ViewState kPageWindow{.visible = true, .silent = false};

}  // namespace qinvara::webview
