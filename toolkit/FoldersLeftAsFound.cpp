/*
 * Notes, when built, which folders from the given one upward do not exist yet, innermost first,
 * and removes them again when destroyed while they are still empty directories.
 */
#include "toolkit/FoldersLeftAsFound.h"

#include <system_error>

namespace qinvara {

namespace fs = std::filesystem;

FoldersLeftAsFound::FoldersLeftAsFound(const fs::path& folder) {
    // A relative or empty path notes nothing, so nothing is removed.
    if (folder.empty() || !folder.is_absolute()) return;
    std::error_code error;
    for (fs::path at = folder.lexically_normal(); at != at.root_path(); at = at.parent_path()) {
        // Stops at the first thing that exists, even a dangling symlink.
        if (fs::symlink_status(at, error).type() != fs::file_type::not_found) break;
        missing_.push_back(at);
    }
}

FoldersLeftAsFound::~FoldersLeftAsFound() {
    std::error_code error;
    for (const fs::path& folder : missing_) {
        // Only an empty folder is removed: anything put there since is kept.
        if (!fs::is_directory(fs::symlink_status(folder, error)) || !fs::is_empty(folder, error) ||
            error || !fs::remove(folder, error)) {
            // Its parents cannot be empty either, so they all stay.
            return;
        }
    }
}

}  // namespace qinvara
