#pragma once

#include "app/CommandLine.h"

namespace qinvara {

class GStreamerRegistry;
class RuntimeFolder;

// Prepares the form layer, loads MainWindow, searches for the command's words
// and runs until the program ends; returns the exit status. `runtimeFolder`
// and `registry` are removed also when the program ends without returning
// here (the reminder's buttons).
int RunProgram(RuntimeFolder& runtimeFolder, GStreamerRegistry& registry,
               const CommandLine& command);

}  // namespace qinvara
