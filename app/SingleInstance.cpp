#include "app/SingleInstance.h"

#include <string>
#include <utility>

#include "search/QueryFromWords.h"
#include "text/CodePage.h"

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
// the "activate" signal or the action, which carry none.
constexpr const char* kLaunchData = "qinvara-launch";

// The action a later start with words asks for; its parameter is the query.
constexpr const char* kSearchAction = "search";

// Below the application's own object path.
constexpr const char* kProviderPath = "/SearchProvider";

// A start of the session bus's that nobody asks to show ends after this
// long without a request of the desktop's search.
constexpr gint64 kServiceIdleMicroseconds = gint64{20} * G_USEC_PER_SEC;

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
// whose requests carry the launch of the start that sends them, and which
// exports the desktop's search beside itself.
struct QinvaraApplication {
    GApplication parent;
    qinvara::SingleInstance* owner;
};
struct QinvaraApplicationClass {
    GApplicationClass parent_class;
};

G_DEFINE_TYPE(QinvaraApplication, qinvara_application, G_TYPE_APPLICATION)

static void qinvara_application_init(QinvaraApplication* self) { self->owner = nullptr; }
static void qinvara_application_class_init(QinvaraApplicationClass* application) {
    // In the later start, which sends the request.
    application->parent_class.add_platform_data = [](GApplication* self, GVariantBuilder* builder) {
        G_APPLICATION_CLASS(qinvara_application_parent_class)->add_platform_data(self, builder);
        AddFromEnvironment(builder, kStartupIdKey);
        AddFromEnvironment(builder, kActivationTokenKey);
    };
    // In the running program, just before the request's signal or action.
    application->parent_class.before_emit = [](GApplication* self, GVariant* platformData) {
        G_APPLICATION_CLASS(qinvara_application_parent_class)->before_emit(self, platformData);
        auto* launch = new qinvara::forms::Launch{Lookup(platformData, kStartupIdKey),
                                                  Lookup(platformData, kActivationTokenKey)};
        g_object_set_data_full(G_OBJECT(self), kLaunchData, launch, [](gpointer data) {
            delete static_cast<qinvara::forms::Launch*>(data);
        });
    };
    // Before the name is taken, so that the desktop's search never finds
    // the program without its provider.
    application->parent_class.dbus_register = [](GApplication* self, GDBusConnection* bus,
                                                 const gchar* path, GError** error) -> gboolean {
        if (!G_APPLICATION_CLASS(qinvara_application_parent_class)
                 ->dbus_register(self, bus, path, error))
            return FALSE;
        if (auto* owner = reinterpret_cast<QinvaraApplication*>(self)->owner)
            owner->ExportProvider(bus, path);
        return TRUE;
    };
    application->parent_class.dbus_unregister = [](GApplication* self, GDBusConnection* bus,
                                                   const gchar* path) {
        if (auto* owner = reinterpret_cast<QinvaraApplication*>(self)->owner) owner->DropProvider();
        G_APPLICATION_CLASS(qinvara_application_parent_class)->dbus_unregister(self, bus, path);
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

forms::Launch TakeLaunch(GApplication* application) {
    forms::Launch launch;
    if (auto* kept =
            static_cast<forms::Launch*>(g_object_get_data(G_OBJECT(application), kLaunchData)))
        launch = std::move(*kept);
    g_object_set_data(G_OBJECT(application), kLaunchData, nullptr);
    return launch;
}

void Activated(GApplication* application, gpointer self) {
    static_cast<SingleInstance*>(self)->Requested({Text(), TakeLaunch(application)});
}

void SearchAsked(GSimpleAction*, GVariant* query, gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    GApplication* application = G_APPLICATION(g_application_get_default());
    const forms::Launch launch = application != nullptr ? TakeLaunch(application) : forms::Launch{};
    instance->Requested({QueryFromWords({g_variant_get_string(query, nullptr)}), launch});
}

}  // namespace

SingleInstance::SingleInstance(const char* applicationId, Role role, const Text& query)
    : iconName_(applicationId) {
    if (!g_application_id_is_valid(applicationId) || !SessionBusIsThere()) return;
    const auto flags =
        role == Role::Service ? G_APPLICATION_IS_SERVICE : G_APPLICATION_DEFAULT_FLAGS;
    application_.reset(G_APPLICATION(g_object_new(qinvara_application_get_type(), "application-id",
                                                  applicationId, "flags", flags, nullptr)));
    reinterpret_cast<QinvaraApplication*>(application_.get())->owner = this;
    g_application_set_default(application_.get());
    g_autoptr(GSimpleAction) search = g_simple_action_new(kSearchAction, G_VARIANT_TYPE_STRING);
    g_signal_connect(search, "activate", G_CALLBACK(SearchAsked), this);
    g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(search));
    g_autoptr(GError) error = nullptr;
    if (!g_application_register(application_.get(), nullptr, &error)) {
        // A bus that does not answer, or a service whose name is taken: this
        // start runs on its own, or (a service) has nothing to do.
        provider_.reset();
        g_application_set_default(nullptr);
        application_.reset();
        return;
    }
    if (g_application_get_is_remote(application_.get())) {
        if (role == Role::Program) {
            // The launch this start was given goes along (add_platform_data).
            if (query.empty())
                g_application_activate(application_.get());
            else
                g_action_group_activate_action(G_ACTION_GROUP(application_.get()), kSearchAction,
                                               g_variant_new_string(ToUtf8(query).c_str()));
            // The request must have left before this process ends.
            if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get()))
                g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            handedOver_ = true;
        }
        return;
    }
    g_signal_connect(application_.get(), "activate", G_CALLBACK(Activated), this);
}

SingleInstance::~SingleInstance() {
    provider_.reset();
    if (!application_) return;
    reinterpret_cast<QinvaraApplication*>(application_.get())->owner = nullptr;
    g_signal_handlers_disconnect_by_data(application_.get(), this);
    if (g_application_get_default() == application_.get()) g_application_set_default(nullptr);
}

void SingleInstance::ExportProvider(GDBusConnection* bus, const char* objectPath) {
    provider_ = std::make_unique<SearchProvider>(bus, std::string(objectPath) + kProviderPath,
                                                 iconName_, [this](const Text& query) {
                                                     Requested({query, forms::Launch{}});
                                                 });
}

void SingleInstance::Requested(const HandOver& request) {
    if (handOver_)
        handOver_(request);
    else
        early_.push_back(request);
}

std::optional<HandOver> SingleInstance::AwaitRequest() {
    if (!application_ || g_application_get_is_remote(application_.get()) || !provider_)
        return std::nullopt;
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    struct Waiting {
        GMainLoop* loop;
        const SingleInstance* instance;
    } waiting{loop, this};
    // Checked every second: a request, or the desktop's search gone quiet.
    const guint check = g_timeout_add_seconds(
        1,
        [](gpointer data) -> gboolean {
            const auto* w = static_cast<Waiting*>(data);
            const bool quiet = g_get_monotonic_time() - w->instance->provider_->LastAsked() >
                               kServiceIdleMicroseconds;
            if (!w->instance->early_.empty() || quiet) g_main_loop_quit(w->loop);
            return G_SOURCE_CONTINUE;
        },
        &waiting);
    // A request quits the wait at once rather than at the next check.
    handOver_ = [loop = loop, this](const HandOver& request) {
        early_.push_back(request);
        g_main_loop_quit(loop);
    };
    g_main_loop_run(loop);
    handOver_ = nullptr;
    g_source_remove(check);
    if (early_.empty()) return std::nullopt;
    HandOver first = std::move(early_.front());
    early_.erase(early_.begin());
    return first;
}

void SingleInstance::OnHandOver(std::function<void(const HandOver&)> handOver) {
    handOver_ = std::move(handOver);
    for (const HandOver& request : std::exchange(early_, {})) handOver_(request);
}

}  // namespace qinvara
