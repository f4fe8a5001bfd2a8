// What the update check allows itself, whatever the update server (or anyone
// on the way to it, over plain http) sends: its times and sizes, said once.
#pragma once

#include <chrono>
#include <cstddef>

#include "update/FetchLimits.h"

namespace qinvara {

// From the start of the check to its answer: the switch, and with it on the
// version and notes texts, every redirect, name look-up and proxy look-up
// included. The check starts about half a second into the program's start,
// and the main window (or the reminder) must show within 6 s of the start
// even on a busy machine: 4.5 s leaves that margin.
inline constexpr auto kUpdateCheckTime = std::chrono::milliseconds(4500);

// A server that takes no connection, or takes one and then sends nothing,
// gives up its fetch after this long; the check's time caps the whole fetch
// besides, however slowly the body keeps arriving.
inline constexpr long kConnectMilliseconds = 4000;
inline constexpr long kStallSeconds = 4;
inline constexpr long kStallBytesPerSecond = 1;

// A fetch follows this many redirects, and fails at the next.
inline constexpr int kMostRedirects = 10;

// The switch counts only when it reads exactly "1"; a few bytes more keep
// "1" followed by a NUL and anything after it.
inline constexpr std::size_t kSwitchMostBytes = 64;

// The latest version's label and the notes box: real notes are a few KiB,
// and a few hundred KiB is more than anyone reads in a 377 x 127 box while
// still laid out in well under a second.
inline constexpr std::size_t kUpdateTextMostBytes = std::size_t{256} << 10;

}  // namespace qinvara
