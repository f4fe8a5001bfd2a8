// The folder for the session's small files (XDG_RUNTIME_DIR) of this process
// and the engine's processes it starts. Without a usable one, GLib falls back
// to the cache folder under HOME, and the desktop settings client keeps a
// file there; the program keeps no files, so it then makes a private folder
// of its own for as long as it runs.
#pragma once

#include <optional>
#include <string>

namespace qinvara {

// True when `path` can serve as XDG_RUNTIME_DIR: an absolute path of a folder
// this process may create files in. Null or empty is not one.
bool IsUsableRuntimeFolder(const char* path);

// Removes `folder` with everything in it, links left unfollowed; a folder
// that cannot be removed (out of memory as the program ends) stays behind.
void RemovePrivateFolder(const std::string& folder) noexcept;

class RuntimeFolder {
  public:
    // When XDG_RUNTIME_DIR names no usable folder, makes one (mode 0700) in
    // the temporary folder and sets XDG_RUNTIME_DIR to it; when none can be
    // made, leaves everything as it was. Reads and changes the environment:
    // to be made before any thread starts and before GLib is first used.
    RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    ~RuntimeFolder();

    // The folder this made, or empty when the one in place was usable.
    const std::string& Made() const { return made_; }
    // XDG_RUNTIME_DIR as it was before this made its own; none when unset.
    const std::optional<std::string>& Original() const { return original_; }

    // Removes the folder this made, with everything in it, without following
    // links out of it; nothing when it made none or the folder is gone. For
    // ends of the process that skip destructors; the destructor calls it too.
    void Remove() noexcept;

  private:
    std::string made_;
    std::optional<std::string> original_;
};

}  // namespace qinvara
