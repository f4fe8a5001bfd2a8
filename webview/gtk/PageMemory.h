// Carries out the memory ceiling (forms/PageMemory.h): measures the run's
// web processes, the children of the program that the engine starts, and
// hands each one past the ceiling to be ended.
#pragma once

#include <functional>

namespace qinvara::webview {

// Starts measuring, once for the run; `end` is given the id of each process
// to be ended.
void WatchPageMemory(std::function<void(int pid)> end);

}  // namespace qinvara::webview
