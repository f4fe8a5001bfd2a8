// What the program's command line asks for. The program takes no arguments;
// it answers --help and --version as programs do, and refuses anything else.
#pragma once

#include <string>
#include <vector>

namespace qinvara {

struct CommandLine {
    enum class Action {
        Run,     // no arguments: the program opens its window
        Answer,  // print `text` on standard output and exit 0
        Refuse   // print `text` on standard error and exit 2
    };
    Action action = Action::Run;
    std::string text;
    int exitStatus = 0;
};

// `arguments` without the program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace qinvara
