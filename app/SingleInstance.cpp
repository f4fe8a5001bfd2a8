#include "app/SingleInstance.h"

#include <utility>

namespace qinvara {
namespace {

// Where GIO finds the session bus; without one it would try to start a bus
// of its own (dbus-launch), which is not the program's to do.
bool SessionBusIsThere() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr) return false;
    g_autofree gchar* bus = g_build_filename(runtime, "bus", nullptr);
    return g_file_test(bus, G_FILE_TEST_EXISTS) != FALSE;
}

}  // namespace

SingleInstance::SingleInstance(const char* applicationId) {
    if (!g_application_id_is_valid(applicationId) || !SessionBusIsThere()) return;
    application_.reset(g_application_new(applicationId, G_APPLICATION_DEFAULT_FLAGS));
    GError* error = nullptr;
    if (!g_application_register(application_.get(), nullptr, &error)) {
        // A bus that does not answer: this start runs on its own.
        g_clear_error(&error);
        application_.reset();
        return;
    }
    if (g_application_get_is_remote(application_.get())) {
        g_application_activate(application_.get());
        // The request must have left before this process ends.
        if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get()))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        handedOver_ = true;
        return;
    }
    g_signal_connect(application_.get(), "activate", G_CALLBACK(Activated), this);
}

SingleInstance::~SingleInstance() {
    if (application_) g_signal_handlers_disconnect_by_data(application_.get(), this);
}

void SingleInstance::OnHandOver(std::function<void()> comeForward) {
    comeForward_ = std::move(comeForward);
}

void SingleInstance::Activated(GApplication*, gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    if (instance->comeForward_) instance->comeForward_();
}

}  // namespace qinvara
