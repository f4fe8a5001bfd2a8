#include "app/StartSequence.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app/GStreamerRegistry.h"
#include "app/MainWindow.h"
#include "app/RuntimeFolder.h"
#include "app/SingleInstance.h"
#include "forms/FormLayer.h"
#include "forms/gtk/GtkPlatform.h"
#include "search/OutsideSearch.h"
#include "search/QueryFromWords.h"

namespace qinvara {
namespace {

// The program keeps no files, but it runs from its own folder all the same.
void EnterProgramFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(self.parent_path(), error);
}

void GlobalInitialisation() {}
void ExitRoutine() {}

}  // namespace

int RunProgram(RuntimeFolder& runtimeFolder, GStreamerRegistry& registry,
               const CommandLine& command) {
    // The window's WM_CLASS ("qinvara", "Qinvara") is what the menu entry's
    // StartupWMClass names; it must not follow the name the binary was started by.
    g_set_prgname("qinvara");
    const bool service = command.action == CommandLine::Action::Serve;
    HandOver first{QueryFromWords(command.words), {}};
    // A second start hands over before it asks anything of any server.
    SingleInstance instance(QINVARA_APP_ID,
                            service ? SingleInstance::Role::Service : SingleInstance::Role::Program,
                            first.query);
    if (instance.HandedOver()) return 0;
    if (service) {
        // Started by the bus for the desktop's search: nothing is shown and
        // nothing is asked of any server until the user picks its result.
        std::optional<HandOver> asked = instance.AwaitRequest();
        if (!asked) return 0;
        first = std::move(*asked);
    }
    EnterProgramFolder();
    MainWindow::PrepareRequests();
    std::string error;
    std::unique_ptr<forms::GtkPlatform> platform = forms::GtkPlatform::Open(QINVARA_APP_ID, error);
    if (!platform) {
        // Without a display there is nothing to show a box on.
        std::fprintf(stderr, "qinvara: the main window cannot be created: %s\n", error.c_str());
        return forms::kFatalExitStatus;
    }
    // The browser the reminder opens outlives the program and its folder.
    if (!runtimeFolder.Made().empty())
        platform->GiveLaunchedPrograms("XDG_RUNTIME_DIR", runtimeFolder.Original());
    // Nor may it fill a registry in a folder that goes with the program.
    if (!registry.Folder().empty()) platform->GiveLaunchedPrograms("GST_REGISTRY", std::nullopt);
    MainWindow mainWindow;
    forms::FormLayer layer(*platform);
    OutsideSearch search;
    search.Ask(layer, first.query);
    instance.OnHandOver([&layer, &search](const HandOver& request) {
        search.Ask(layer, request.query);
        layer.BringForward(request.launch);
    });
    if (!platform->LoadPictures(error))
        layer.FailFatally("The main window cannot be created: " + error);
    mainWindow.SendRequests();
    GlobalInitialisation();
    // The reminder's buttons end the process without running destructors.
    layer.SetExitRoutine([&runtimeFolder, &registry] {
        ExitRoutine();
        registry.Remove();
        runtimeFolder.Remove();
    });
    if (!layer.LoadWindow(mainWindow.Form())) {
        layer.FailFatally("The main window cannot be created.");
    }
    search.StartDone(layer);
    // The request that started the program came with its launch.
    if (service) layer.BringForward(first.launch);
    return layer.Run();
}

}  // namespace qinvara
