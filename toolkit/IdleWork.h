// Work for the event loop to run once it is back from what it does now.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace qinvara {

inline void PostIdle(std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));  // owned by the idle source
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace qinvara
