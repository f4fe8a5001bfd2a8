// A piece of work the event loop runs once, after a while, unless it is
// cancelled first; cancelled when its owner goes.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <utility>

namespace qinvara {

class OneShot {
  public:
    OneShot() = default;
    ~OneShot() { Cancel(); }
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    // Runs `work` after `delay`, in place of anything pending.
    void Start(std::chrono::milliseconds delay, std::function<void()> work) {
        Cancel();
        work_ = std::move(work);
        const auto ms = delay.count() > 0 ? static_cast<guint>(delay.count()) : 0U;
        id_ = g_timeout_add(ms, &OneShot::Fire, this);
    }
    void Cancel() {
        if (id_ != 0) g_source_remove(std::exchange(id_, 0U));
    }
    bool Pending() const { return id_ != 0; }

  private:
    static gboolean Fire(gpointer self) {
        auto* shot = static_cast<OneShot*>(self);
        shot->id_ = 0;
        // The work may start this shot again, or destroy its owner.
        std::function<void()> work = std::move(shot->work_);
        work();
        return G_SOURCE_REMOVE;
    }

    guint id_ = 0;
    std::function<void()> work_;
};

}  // namespace qinvara
