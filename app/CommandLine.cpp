#include "app/CommandLine.h"

namespace qinvara {
namespace {

constexpr int kUsageError = 2;

const char* const kHelp =
    "Usage: qinvara [OPTION]\n"
    "Search the web through a search mirror, one keystroke away.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Without an option the program opens its window.\n";

CommandLine Refuse(const std::string& why) {
    return {CommandLine::Action::Refuse,
            "qinvara: " + why + "\nTry 'qinvara --help' for more information.\n", kUsageError};
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    const std::string& first = arguments.front();
    CommandLine answer;
    if (first == "--help" || first == "-h") {
        answer = {CommandLine::Action::Answer, kHelp, 0};
    } else if (first == "--version") {
        answer = {CommandLine::Action::Answer, "qinvara " QINVARA_VERSION "\n", 0};
    } else if (first.starts_with("-") && first != "-") {
        return Refuse("unrecognized option '" + first + "'");
    } else {
        return Refuse("unexpected argument '" + first + "'");
    }
    if (arguments.size() > 1) return Refuse("unexpected argument '" + arguments[1] + "'");
    return answer;
}

}  // namespace qinvara
