// Folders that a toolkit part makes as a side effect of being shown (GTK's
// file chooser makes its config folder for a list of servers it never
// writes): they go again when it is done, if they were not there before and
// are still empty, so that the program leaves nothing under the user's HOME.
#pragma once

#include <filesystem>
#include <vector>

namespace qinvara {

class FoldersLeftAsFound {
  public:
    // Notes which of `folder` and its parents are missing now.
    explicit FoldersLeftAsFound(const std::filesystem::path& folder);
    // Removes those of them that are empty, the innermost first; a folder
    // with anything in it, and every folder above it, stays.
    ~FoldersLeftAsFound();
    FoldersLeftAsFound(const FoldersLeftAsFound&) = delete;
    FoldersLeftAsFound& operator=(const FoldersLeftAsFound&) = delete;

  private:
    std::vector<std::filesystem::path> missing_;  // the innermost first
};

}  // namespace qinvara
