// GStreamer, which the engine starts to play media and to tell a download's
// type, keeps a registry of its plugins, by default in the cache folder under
// HOME. The program keeps no files: its processes keep that registry in a
// private folder in the runtime folder instead, made once a run and gone with
// the program. GStreamer fills it the first time it starts in a run (a look
// at every plugin, about 0.3 s) and reads it every later time.
#pragma once

#include <string>

namespace qinvara {

class GStreamerRegistry {
  public:
    // Makes a folder (mode 0700) in XDG_RUNTIME_DIR, or in the temporary
    // folder when that names no usable folder, and sets GST_REGISTRY to a
    // file in it, for this process and the engine's processes. Leaves a
    // registry the environment already names (GST_REGISTRY,
    // GST_REGISTRY_1_0) as it is. Reads and changes the environment: to be
    // made after the runtime folder and before any thread starts.
    GStreamerRegistry();
    GStreamerRegistry(const GStreamerRegistry&) = delete;
    GStreamerRegistry& operator=(const GStreamerRegistry&) = delete;
    ~GStreamerRegistry();

    // The folder this made, or empty when it made none.
    const std::string& Folder() const { return folder_; }

    // Removes the folder with everything in it, links left unfollowed; for
    // ends of the process that skip destructors, and by the destructor.
    void Remove() noexcept;

  private:
    std::string folder_;
};

}  // namespace qinvara
