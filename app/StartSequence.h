#pragma once

namespace qinvara {

class GStreamerRegistry;
class RuntimeFolder;

// Prepares the form layer, loads MainWindow and runs until the program ends;
// returns the exit status. `runtimeFolder` and `registry` are removed also
// when the program ends without returning here (the reminder's buttons).
int RunProgram(RuntimeFolder& runtimeFolder, GStreamerRegistry& registry);

}  // namespace qinvara
