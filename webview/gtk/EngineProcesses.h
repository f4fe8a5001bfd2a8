// The engine's processes among the program's children: the web processes,
// which the memory ceiling measures, and the network process, which the
// engine gives no call to end.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qinvara::webview {

// The kernel's names of the engine's processes (their first 15 characters).
inline constexpr std::string_view kWebProcessName = "WebKitWebProces";
inline constexpr std::string_view kNetworkProcessName = "WebKitNetworkPr";

// The program's children. The engine starts its processes from the main
// thread, whose list is one read; every thread's list, a read for each, in
// case one started from another thread.
std::set<int> ProgramChildren(bool everyThread);

// The kernel's name of a process; empty once it has gone. A child just
// started may not carry its program's name yet.
std::string ProcessName(int pid);

// Ends every process of the engine's at once, and waits until they are gone
// (a second at the most), so that none of them writes into the program's
// private folders once the program has removed them.
void EndEngineProcesses();

}  // namespace qinvara::webview
