// One program a user: a second start hands over to the running one on the
// session bus (GIO's application uniqueness) and ends. Without a session bus
// every start runs on its own, as before. The program that holds the name
// also answers the desktop's search (app/SearchProvider).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/SearchProvider.h"
#include "forms/Launch.h"
#include "text/Text.h"

namespace qinvara {

// What a later start or the desktop's search asks of the running program:
// to come forward for `launch`, with the results of `query` when it is not
// empty.
struct HandOver {
    Text query;
    forms::Launch launch;
};

class SingleInstance {
  public:
    enum class Role {
        Program,  // started to show the window (and search for `query`)
        Service   // started by the session bus: asked before anything shows
    };

    // Claims `applicationId` on the session bus, when there is one: either
    // this start is the program's one instance, or another holds the name
    // and has been asked to come forward (HandedOver) with `query`, for the
    // launch this start was given by its launcher.
    SingleInstance(const char* applicationId, Role role, const Text& query);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Another instance runs and was asked to come forward: this one ends.
    bool HandedOver() const { return handedOver_; }

    // A Service start waits here, answering the desktop's search, until it
    // is asked to show: the first request. Nothing when it may not serve
    // (no bus, the name taken) or nobody asked for a while.
    std::optional<HandOver> AwaitRequest();

    // `handOver` runs, on the event loop, for every later request; those
    // that came before it was given are handed to it at once.
    void OnHandOver(std::function<void(const HandOver&)> handOver);

    // For the GIO hooks of the application (SingleInstance.cpp).
    void ExportProvider(GDBusConnection* bus, const char* objectPath);
    void DropProvider() { provider_.reset(); }
    void Requested(const HandOver& request);

  private:
    struct Unref {
        void operator()(GApplication* application) const { g_object_unref(application); }
    };
    std::unique_ptr<GApplication, Unref> application_;
    std::unique_ptr<SearchProvider> provider_;
    std::string iconName_;
    bool handedOver_ = false;
    std::function<void(const HandOver&)> handOver_;
    std::vector<HandOver> early_;
};

}  // namespace qinvara
