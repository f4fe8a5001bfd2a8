#include "app/RuntimeFolder.h"
#include "app/StartSequence.h"

// The command line is not read.
int main() {
    // First of all, before any thread starts or GLib asks where the session's
    // files go. Static, so that it is removed also when something calls exit().
    static qinvara::RuntimeFolder runtimeFolder;
    return qinvara::RunProgram(runtimeFolder);
}
