/*
 * Makes a per-run folder for GStreamer's plugin registry and points GST_REGISTRY at a file in it,
 * unless the environment already names a registry. The folder is kept in folder_, so Remove, or
 * the destructor, deletes it again.
 */
#include "app/GStreamerRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/RuntimeFolder.h"

namespace qinvara {
namespace {

// GStreamer reads the newer name first.
constexpr const char* kVariables[] = {"GST_REGISTRY_1_0", "GST_REGISTRY"};

std::filesystem::path Parent() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsUsableRuntimeFolder(runtime)) return runtime;
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error || !temporary.is_absolute()) return "/tmp";
    return temporary;
}

}  // namespace

GStreamerRegistry::GStreamerRegistry() {
    for (const char* variable : kVariables) {
        if (std::getenv(variable) != nullptr) return;  // the user's choice
    }
    // mkdtemp replaces the XXXXXX in place, so the path must sit in a writable buffer.
    std::string folder = (Parent() / "qinvara-gstreamer-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;  // made with mode 0700
    const std::string registry = (std::filesystem::path(folder) / "registry.bin").string();
    // If the variable cannot be set, the empty folder is removed and folder_ stays empty, so
    // nothing is left to clean up.
    if (setenv("GST_REGISTRY", registry.c_str(), 1) != 0) {
        std::error_code ignored;
        std::filesystem::remove(folder, ignored);
        return;
    }
    folder_ = std::move(folder);
}

GStreamerRegistry::~GStreamerRegistry() { Remove(); }

void GStreamerRegistry::Remove() noexcept { RemovePrivateFolder(folder_); }

}  // namespace qinvara
