/*
 * Answers the desktop shell's search over D-Bus with one result: the search for the typed words.
 * The constructor registers the object while its private main context is the thread default, so
 * GDBus delivers calls there, then starts a thread that runs that context's loop. MethodCall
 * answers every call on that thread and records each call's time in lastAsked_. A picked result or
 * a launched search reaches the Pick callback on the process's default main context through a weak
 * pointer, so a pick arriving after destruction is dropped. The destructor unregisters the object,
 * stops the loop and joins the thread.
 */
#include "app/SearchProvider.h"

#include <utility>
#include <vector>

#include "search/QueryFromWords.h"
#include "text/CodePage.h"

namespace qinvara {
namespace {

constexpr const char* kInterfaceXml =
    "<node>"
    "  <interface name='org.gnome.Shell.SearchProvider2'>"
    "    <method name='GetInitialResultSet'>"
    "      <arg type='as' name='terms' direction='in'/>"
    "      <arg type='as' name='results' direction='out'/>"
    "    </method>"
    "    <method name='GetSubsearchResultSet'>"
    "      <arg type='as' name='previous_results' direction='in'/>"
    "      <arg type='as' name='terms' direction='in'/>"
    "      <arg type='as' name='results' direction='out'/>"
    "    </method>"
    "    <method name='GetResultMetas'>"
    "      <arg type='as' name='identifiers' direction='in'/>"
    "      <arg type='aa{sv}' name='metas' direction='out'/>"
    "    </method>"
    "    <method name='ActivateResult'>"
    "      <arg type='s' name='identifier' direction='in'/>"
    "      <arg type='as' name='terms' direction='in'/>"
    "      <arg type='u' name='timestamp' direction='in'/>"
    "    </method>"
    "    <method name='LaunchSearch'>"
    "      <arg type='as' name='terms' direction='in'/>"
    "      <arg type='u' name='timestamp' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// The parsed node holds the one interface declared in kInterfaceXml.
GDBusInterfaceInfo* Interface() {
    // Parsed once and kept for the process's life, as GDBus keeps it.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    return node->interfaces[0];
}

// "^a&s" borrows each string from the variant and allocates only the array, which g_autofree
// frees; each string is copied out first. child selects the argument: terms are child 0 in most
// methods but child 1 in GetSubsearchResultSet.
std::vector<std::string> Strings(GVariant* parameters, gsize child) {
    g_autofree const gchar** strings = nullptr;
    g_variant_get_child(parameters, child, "^a&s", &strings);
    std::vector<std::string> out;
    for (const gchar** s = strings; s != nullptr && *s != nullptr; ++s) out.emplace_back(*s);
    return out;
}

// The one result's id is the query itself (UTF-8), so that a pick needs
// nothing kept between requests.
GVariant* Results(const std::vector<std::string>& terms) {
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("as"));
    const Text query = QueryFromWords(terms);
    // Words that give an empty query offer no result, so the reply is an empty array.
    if (!query.empty()) g_variant_builder_add(&results, "s", ToUtf8(query).c_str());
    // Passing the builder to g_variant_new ends it and takes its contents.
    return g_variant_new("(as)", &results);
}

// An id comes back from the bus, where anyone may send one: it is made a
// query as the words it came from were.
Text QueryOfId(const std::string& id) { return QueryFromWords({id}); }

GVariant* Metas(const std::vector<std::string>& ids, const std::string& iconName) {
    GVariantBuilder metas;
    g_variant_builder_init(&metas, G_VARIANT_TYPE("aa{sv}"));
    for (const std::string& id : ids) {
        const Text query = QueryOfId(id);
        // An id whose query is empty is left out, so the reply can hold fewer metas than ids asked
        // for.
        if (query.empty()) continue;
        GVariantBuilder meta;
        g_variant_builder_init(&meta, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&meta, "{sv}", "id", g_variant_new_string(id.c_str()));
        g_variant_builder_add(&meta, "{sv}", "name",
                              g_variant_new_string(SearchOfferName(query).c_str()));
        // gicon carries the icon name given to the constructor.
        g_variant_builder_add(&meta, "{sv}", "gicon", g_variant_new_string(iconName.c_str()));
        g_variant_builder_add_value(&metas, g_variant_builder_end(&meta));
    }
    return g_variant_new("(aa{sv})", &metas);
}

}  // namespace

// pick_ is shared so that picks posted to the main context can hold weak references to it. The bus
// connection gets a reference of its own.
SearchProvider::SearchProvider(GDBusConnection* bus, const std::string& objectPath,
                               std::string iconName, Pick pick)
    : iconName_(std::move(iconName)),
      pick_(std::make_shared<Pick>(std::move(pick))),
      lastAsked_(g_get_monotonic_time()),
      bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_.get(), FALSE)) {
    // Only the method-call handler is set; the interface declares no properties.
    static const GDBusInterfaceVTable vtable{&SearchProvider::MethodCall, nullptr, nullptr, {}};
    // GDBus calls the object in the context that is the thread's default
    // when it is exported: the answering thread's.
    g_main_context_push_thread_default(context_.get());
    // Yields 0 when registration fails, which the destructor checks; the error itself is not
    // collected.
    registration_ = g_dbus_connection_register_object(bus_.get(), objectPath.c_str(), Interface(),
                                                      &vtable, this, nullptr, nullptr);
    g_main_context_pop_thread_default(context_.get());
    // The thread makes the private context its default and runs the loop until the destructor's
    // idle source quits it.
    answering_ = std::thread([context = context_.get(), loop = loop_.get()] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
}

SearchProvider::~SearchProvider() {
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_.get(), registration_);
    // Quit from within the loop, so that a quit before it runs is not lost.
    g_autoptr(GSource) quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_.get(), nullptr);
    g_source_attach(quit, context_.get());
    // Waits for the answering thread to leave its loop before the members it uses are destroyed.
    answering_.join();
}

void SearchProvider::MethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer self) {
    auto* provider = static_cast<SearchProvider*>(self);
    // Every call, whatever its method, updates the time of the last request.
    provider->lastAsked_.store(g_get_monotonic_time());
    const std::string name = method;
    if (name == "GetInitialResultSet") {
        g_dbus_method_invocation_return_value(invocation, Results(Strings(parameters, 0)));
    } else if (name == "GetSubsearchResultSet") {
        // Terms are the second argument here, after the previous results, which are not used.
        g_dbus_method_invocation_return_value(invocation, Results(Strings(parameters, 1)));
    } else if (name == "GetResultMetas") {
        g_dbus_method_invocation_return_value(invocation,
                                              Metas(Strings(parameters, 0), provider->iconName_));
    } else if (name == "ActivateResult") {
        const gchar* id = nullptr;
        // Borrows the id from parameters; it is cleaned into a query by QueryOfId before use.
        g_variant_get_child(parameters, 0, "&s", &id);
        provider->Picked(QueryOfId(id));
        // A null value answers with an empty reply, since these methods return nothing.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "LaunchSearch") {
        provider->Picked(QueryFromWords(Strings(parameters, 0)));
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        // Any method outside the interface gets the standard unknown-method error, naming the
        // method.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No such method: %s", method);
    }
}

// Runs on the answering thread, so the pick is handed to the default main context (null here).
// GLib calls it there, or at once if this thread can acquire that context. The query is copied
// into Posted, and the destroy notify frees it however the call goes.
void SearchProvider::Picked(const Text& query) const {
    struct Posted {
        std::weak_ptr<Pick> pick;
        Text query;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const auto* posted = static_cast<Posted*>(data);
            // The weak pointer lapses once the provider is destroyed, and the pick is then
            // skipped.
            if (std::shared_ptr<Pick> pick = posted->pick.lock()) (*pick)(posted->query);
            return G_SOURCE_REMOVE;
        },
        new Posted{pick_, query}, [](gpointer data) { delete static_cast<Posted*>(data); });
}

}  // namespace qinvara
