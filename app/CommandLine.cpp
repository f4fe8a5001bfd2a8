/*
 * Turns the program's arguments into one CommandLine. Help, version and the service option are
 * recognised only as the first argument, with nothing after them. Any other first argument makes
 * every argument a search word, checked one by one, with a lone "--" ending the option checks.
 * Errors come from Refuse, which adds the usual hint line and exit status 2.
 */
#include "app/CommandLine.h"

namespace qinvara {
namespace {

constexpr int kUsageError = 2;

const char* const kHelp =
    "Usage: qinvara [OPTION] [--] [WORD...]\n"
    "Search the web through a search mirror, one keystroke away.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Without an option the program opens its window. WORDs are searched for as\n"
    "one query once the window is up, as if typed into its search field (spaces\n"
    "dropped, 32 bytes at most); when the program runs already, its window comes\n"
    "forward with the results. '--' ends the options: the words after it may\n"
    "start with '-'.\n";

// The option D-Bus activation starts the program with (GIO's name for it):
// the desktop's search may ask before anything is shown.
constexpr const char* kServiceOption = "--gapplication-service";

// The message goes to standard error as the Refuse action prints it, ending with a pointer to
// --help.
CommandLine Refuse(const std::string& why) {
    return {CommandLine::Action::Refuse,
            "qinvara: " + why + "\nTry 'qinvara --help' for more information.\n",
            kUsageError,
            {}};
}

// A lone "-" counts as a word, not an option.
bool IsOption(const std::string& argument) { return argument.starts_with("-") && argument != "-"; }

// These options are valid only on their own. Met among words, they are refused as unexpected
// rather than unrecognised.
bool StandsAlone(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "--version" ||
           argument == kServiceOption;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    const std::string& first = arguments.front();
    CommandLine answer;
    if (first == "--help" || first == "-h") {
        answer = {CommandLine::Action::Answer, kHelp, 0, {}};
    } else if (first == "--version") {
        answer = {CommandLine::Action::Answer, "qinvara " QINVARA_VERSION "\n", 0, {}};
    } else if (first == kServiceOption) {
        answer = {CommandLine::Action::Serve, {}, 0, {}};
    } else {
        // Words. A word that looks like an option is refused, as a mistyped
        // option would be, unless a lone "--" came before it.
        bool optionsEnded = false;
        // The loop starts at the first argument too. For example, ["cat", "--help"] is refused as
        // an unexpected argument and ["-x"] as an unrecognised option. ["--", "-x", "--"] gives
        // the words "-x" and "--", since only the first "--" ends the options.
        for (const std::string& argument : arguments) {
            if (!optionsEnded && argument == "--") {
                optionsEnded = true;
            } else if (!optionsEnded && StandsAlone(argument)) {
                return Refuse("unexpected argument '" + argument + "'");
            } else if (!optionsEnded && IsOption(argument)) {
                return Refuse("unrecognized option '" + argument + "'");
            } else {
                answer.words.push_back(argument);
            }
        }
        return answer;
    }
    // Reached only after one of the three lone options: ["--version", "x"] is refused, naming "x".
    if (arguments.size() > 1) return Refuse("unexpected argument '" + arguments[1] + "'");
    return answer;
}

}  // namespace qinvara
