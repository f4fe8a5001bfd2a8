#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GStreamerRegistry.h"
#include "app/RuntimeFolder.h"
#include "app/StartSequence.h"

int main(int argc, char** argv) {
    // Answered before anything is set up: no window, no request, no folder.
    const qinvara::CommandLine command =
        qinvara::ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (command.action == qinvara::CommandLine::Action::Answer ||
        command.action == qinvara::CommandLine::Action::Refuse) {
        std::fputs(command.text.c_str(),
                   command.action == qinvara::CommandLine::Action::Answer ? stdout : stderr);
        return command.exitStatus;
    }
    // First of all, before any thread starts or GLib asks where the session's
    // files go. Static, so that it is removed also when something calls exit().
    static qinvara::RuntimeFolder runtimeFolder;
    // In it, and so removed before it.
    static qinvara::GStreamerRegistry gstreamerRegistry;
    return qinvara::RunProgram(runtimeFolder, gstreamerRegistry, command);
}
