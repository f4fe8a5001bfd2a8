// The desktop's search (GNOME Shell's overview) asks the program through
// org.gnome.Shell.SearchProvider2 and is offered one result: a search in
// Qinvara for what was typed. Answering sends nothing to any server; only
// the user's pick (ActivateResult, LaunchSearch) reaches the program.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "text/Text.h"

namespace qinvara {

class SearchProvider {
  public:
    // Runs on the program's main context with the query picked.
    using Pick = std::function<void(const Text& query)>;

    // Exports the provider on `bus` at `objectPath`; `iconName` is the icon
    // of its result. Requests are answered on a thread of its own, so that
    // the start's waits (the update check) never hold the desktop's search.
    SearchProvider(GDBusConnection* bus, const std::string& objectPath, std::string iconName,
                   Pick pick);
    SearchProvider(const SearchProvider&) = delete;
    SearchProvider& operator=(const SearchProvider&) = delete;
    ~SearchProvider();

    // g_get_monotonic_time() of the latest request, or of the export.
    std::int64_t LastAsked() const { return lastAsked_.load(); }

  private:
    static void MethodCall(GDBusConnection*, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
    void Picked(const Text& query) const;

    std::string iconName_;
    // Shared with the picks posted to the main context, which find it gone
    // once the provider is.
    std::shared_ptr<Pick> pick_;
    std::atomic<std::int64_t> lastAsked_;
    struct Unref {
        void operator()(GMainContext* context) const { g_main_context_unref(context); }
        void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
        void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
    };
    std::unique_ptr<GDBusConnection, Unref> bus_;
    std::unique_ptr<GMainContext, Unref> context_;
    std::unique_ptr<GMainLoop, Unref> loop_;
    guint registration_ = 0;
    std::thread answering_;
};

}  // namespace qinvara
