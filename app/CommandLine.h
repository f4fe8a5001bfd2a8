// What the program's command line asks for. Words are a query to search
// for; the program answers --help and --version as programs do, and
// refuses any other option.
#pragma once

#include <string>
#include <vector>

namespace qinvara {

struct CommandLine {
    enum class Action {
        Run,     // the program opens its window, and searches for `words` if any
        Serve,   // started by the session bus: the desktop's search asks first
        Answer,  // print `text` on standard output and exit 0
        Refuse   // print `text` on standard error and exit 2
    };
    Action action = Action::Run;
    std::string text;
    int exitStatus = 0;
    // The words to search for, as given (one query, search/QueryFromWords).
    std::vector<std::string> words;
};

// `arguments` without the program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace qinvara
