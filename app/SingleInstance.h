// One program a user: a second start hands over to the running one on the
// session bus (GIO's application uniqueness) and ends. Without a session bus
// every start runs on its own, as before.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "forms/Launch.h"

namespace qinvara {

class SingleInstance {
  public:
    // Claims `applicationId` on the session bus, when there is one: either
    // this start is the program's one instance, or another holds the name
    // and has been asked to come forward (HandedOver), for the launch this
    // start was given by its launcher.
    explicit SingleInstance(const char* applicationId);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Another instance runs and was asked to come forward: this one ends.
    bool HandedOver() const { return handedOver_; }

    // `comeForward` runs, on the event loop, whenever a later start hands
    // over, with the launch that start was given (empty when it had none).
    void OnHandOver(std::function<void(const forms::Launch&)> comeForward);

  private:
    static void Activated(GApplication*, gpointer self);

    struct Unref {
        void operator()(GApplication* application) const { g_object_unref(application); }
    };
    std::unique_ptr<GApplication, Unref> application_;
    bool handedOver_ = false;
    std::function<void(const forms::Launch&)> comeForward_;
};

}  // namespace qinvara
