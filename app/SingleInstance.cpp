#include "app/SingleInstance.h"

#include <string>
#include <utility>

namespace {

// A launch travels with the request to come forward, under the names GTK
// and GIO's launchers use in an application's platform data.
struct LaunchKey {
    const char* key;
    const char* variable;
};
constexpr LaunchKey kStartupIdKey{"desktop-startup-id", "DESKTOP_STARTUP_ID"};
constexpr LaunchKey kActivationTokenKey{"activation-token", "XDG_ACTIVATION_TOKEN"};

// Where the running program keeps a request's launch between GIO's hook and
// the "activate" signal, which carries nothing.
constexpr const char* kLaunchData = "qinvara-launch";

void AddFromEnvironment(GVariantBuilder* builder, const LaunchKey& launch) {
    const char* value = g_getenv(launch.variable);
    if (value == nullptr || value[0] == '\0' || !g_utf8_validate(value, -1, nullptr)) return;
    g_variant_builder_add(builder, "{sv}", launch.key, g_variant_new_string(value));
}

std::string Lookup(GVariant* platformData, const LaunchKey& launch) {
    const char* value = nullptr;
    if (platformData == nullptr || !g_variant_lookup(platformData, launch.key, "&s", &value))
        return {};
    return value;
}

}  // namespace

// GObject types, in the toolkit's naming: the application GIO registers,
// whose requests carry the launch of the start that sends them.
struct QinvaraApplication {
    GApplication parent;
};
struct QinvaraApplicationClass {
    GApplicationClass parent_class;
};

G_DEFINE_TYPE(QinvaraApplication, qinvara_application, G_TYPE_APPLICATION)

static void qinvara_application_init(QinvaraApplication*) {}
static void qinvara_application_class_init(QinvaraApplicationClass* application) {
    // In the later start, which sends the request.
    application->parent_class.add_platform_data = [](GApplication* self, GVariantBuilder* builder) {
        G_APPLICATION_CLASS(qinvara_application_parent_class)->add_platform_data(self, builder);
        AddFromEnvironment(builder, kStartupIdKey);
        AddFromEnvironment(builder, kActivationTokenKey);
    };
    // In the running program, just before the request's signal.
    application->parent_class.before_emit = [](GApplication* self, GVariant* platformData) {
        G_APPLICATION_CLASS(qinvara_application_parent_class)->before_emit(self, platformData);
        auto* launch = new qinvara::forms::Launch{Lookup(platformData, kStartupIdKey),
                                                  Lookup(platformData, kActivationTokenKey)};
        g_object_set_data_full(G_OBJECT(self), kLaunchData, launch, [](gpointer data) {
            delete static_cast<qinvara::forms::Launch*>(data);
        });
    };
}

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
    application_.reset(G_APPLICATION(
        g_object_new(qinvara_application_get_type(), "application-id", applicationId, nullptr)));
    GError* error = nullptr;
    if (!g_application_register(application_.get(), nullptr, &error)) {
        // A bus that does not answer: this start runs on its own.
        g_clear_error(&error);
        application_.reset();
        return;
    }
    if (g_application_get_is_remote(application_.get())) {
        // The launch this start was given goes along (add_platform_data).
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

void SingleInstance::OnHandOver(std::function<void(const forms::Launch&)> comeForward) {
    comeForward_ = std::move(comeForward);
}

void SingleInstance::Activated(GApplication* application, gpointer self) {
    forms::Launch launch;
    if (auto* kept =
            static_cast<forms::Launch*>(g_object_get_data(G_OBJECT(application), kLaunchData)))
        launch = std::move(*kept);
    g_object_set_data(G_OBJECT(application), kLaunchData, nullptr);
    auto* instance = static_cast<SingleInstance*>(self);
    if (instance->comeForward_) instance->comeForward_(launch);
}

}  // namespace qinvara
