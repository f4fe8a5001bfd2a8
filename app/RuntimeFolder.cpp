#include "app/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qinvara {
namespace {

constexpr const char* kVariable = "XDG_RUNTIME_DIR";

// Where the folder is made: the temporary folder the environment names, as
// an absolute path, since the program later runs from a folder of its own.
std::filesystem::path TemporaryFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error || !folder.is_absolute()) return "/tmp";
    return folder;
}

}  // namespace

bool IsUsableRuntimeFolder(const char* path) {
    // A relative one would follow the program into its own folder.
    if (path == nullptr || path[0] != '/') return false;
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

RuntimeFolder::RuntimeFolder() {
    const char* original = std::getenv(kVariable);
    if (IsUsableRuntimeFolder(original)) return;
    if (original != nullptr) original_ = original;
    std::string folder = (TemporaryFolder() / "qinvara-runtime-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;  // made with mode 0700
    if (setenv(kVariable, folder.c_str(), 1) != 0) {
        rmdir(folder.c_str());
        return;
    }
    made_ = std::move(folder);
}

RuntimeFolder::~RuntimeFolder() { Remove(); }

void RemovePrivateFolder(const std::string& folder) noexcept {
    if (folder.empty()) return;
    try {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    } catch (const std::exception&) {
        // Out of memory while the program ends: the folder stays behind.
    }
}

void RuntimeFolder::Remove() noexcept { RemovePrivateFolder(made_); }

}  // namespace qinvara
