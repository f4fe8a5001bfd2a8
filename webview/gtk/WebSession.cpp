#include "webview/gtk/WebSession.h"

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/FoldersLeftAsFound.h"
#include "toolkit/GObjectRef.h"
#include "webview/PagePowers.h"
#include "webview/PageWindowLimit.h"
#include "webview/gtk/ChooserSettings.h"
#include "webview/gtk/FailedLoad.h"
#include "webview/gtk/LoadWatch.h"
#include "webview/gtk/PageGuard.h"
#include "webview/gtk/PageMemory.h"
#include "webview/gtk/PageRequests.h"
#include "webview/gtk/PageWindow.h"

namespace qinvara::webview {
namespace {

// Who can see the view, as its guard knows; every view gets one as it is
// made, and one without would ask nobody anything.
ViewState StateOf(GtkWidget* view) {
    const PageGuard* guard = PageGuard::Of(view);
    return guard != nullptr ? guard->State() : ViewState{.silent = true};
}

// ---- downloads ----

gboolean ChooseDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // A download without a view is one nobody sees.
    const ViewState state =
        view == nullptr ? ViewState{}
                        : ViewState{.visible = gtk_widget_is_visible(GTK_WIDGET(view)) != FALSE,
                                    .silent = StateOf(GTK_WIDGET(view)).silent};
    if (!PageMay(PagePower::Download, state)) {
        webkit_download_cancel(download);
        return TRUE;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    KeepChooserSettingsInMemory();
    // The chooser makes GTK's config folder for a list of servers it never writes.
    const FoldersLeftAsFound folders(std::filesystem::path(g_get_user_config_dir()) / "gtk-3.0");
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "保存文件", GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
        "取消", GTK_RESPONSE_CANCEL, "保存", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder == nullptr || !g_file_test(folder, G_FILE_TEST_IS_DIR)) folder = g_get_home_dir();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder);
    if (suggestedName != nullptr)
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggestedName);
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        webkit_download_set_allow_overwrite(download, TRUE);  // the chooser asked
        webkit_download_set_destination(download, path);
        g_free(path);
    } else {
        webkit_download_cancel(download);
    }
    gtk_widget_destroy(chooser);
    return TRUE;
}

void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(ChooseDestination), nullptr);
}

// ---- what pages ask of the user ----

// FALSE leaves the request to the engine's own handling.
gboolean OnPermission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    if (PageMay(PagePower::Permission, StateOf(GTK_WIDGET(view)))) return FALSE;
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean OnColourChooser(WebKitWebView* view, WebKitColorChooserRequest*, gpointer) {
    return PageMay(PagePower::ColourChooser, StateOf(GTK_WIDGET(view))) ? FALSE : TRUE;
}

gboolean OnNotification(WebKitWebView* view, WebKitNotification*, gpointer) {
    return PageMay(PagePower::Notification, StateOf(GTK_WIDGET(view))) ? FALSE : TRUE;
}

// ---- windows pages open ----

void GuardPage(GtkWidget* view, bool silent);

PageWindowLimit& OpenPageWindows() {
    static PageWindowLimit limit;
    return limit;
}

GtkWidget* OpenPageWindow(WebKitWebView* opener, WebKitNavigationAction*, gpointer) {
    if (!OpenPageWindows().TryOpen()) return nullptr;  // the engine opens nothing
    GtkWidget* view = webkit_web_view_new_with_related_view(opener);
    GuardPage(view, PageWindowSilent(StateOf(GTK_WIDGET(opener))));
    AskPagePowers(view);
    AllowPageWindows(view);
    ExplainFailedLoads(view);
    PageWindow::Open(view, opener, OpenPageWindows().Open() - 1,
                     [] { OpenPageWindows().Closed(); });
    return view;
}

// The program's extension of the web processes (webprocess/) lies by a fixed
// way from the binary, installed and in the build tree alike.
std::string WebExtensionsDirectory() {
    g_autofree gchar* binary = g_file_read_link("/proc/self/exe", nullptr);
    if (binary == nullptr) return {};
    g_autofree gchar* folder = g_path_get_dirname(binary);
    g_autofree gchar* path = g_build_filename(folder, QINVARA_WEB_EXTENSIONS_FROM_BINARY, nullptr);
    return path;
}

bool extendNewWebProcesses = false;

// Called as each web process is about to start. The counter page's, started
// with the window, has no use for the module: it goes without, so the start
// never waits on loading it.
void ChooseWebProcessModules(WebKitWebContext* context, gpointer) {
    if (!extendNewWebProcesses) return;
    // Without it the views work as before, only the first search is slower.
    static const std::string extensions = WebExtensionsDirectory();
    if (!extensions.empty())
        webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
}

// ---- every view of the run ----

std::vector<WebKitWebView*>& LiveViews() {
    static std::vector<WebKitWebView*> views;
    return views;
}

void ViewGone(gpointer, GObject* view) {
    std::erase(LiveViews(), reinterpret_cast<WebKitWebView*>(view));
}

// A process past the memory ceiling: every view it shows explains its end.
// One whose views are unknown (the counter page's, which goes without the
// program's module) is simply ended, as nobody sees it.
void EndForMemory(int pid) {
    WebKitWebView* shown = nullptr;
    for (WebKitWebView* view : LiveViews()) {
        PageGuard* guard = PageGuard::Of(GTK_WIDGET(view));
        if (guard == nullptr || guard->ProcessId() != pid) continue;
        guard->EndingForMemory();
        shown = view;
    }
    if (shown != nullptr)
        webkit_web_view_terminate_web_process(shown);
    else
        kill(pid, SIGKILL);
}

// A window a page opened: the same care as the program's own views.
void GuardPage(GtkWidget* view, bool silent) {
    TrackView(view);
    PageGuard::Attach(view, silent);
    PageRequests::Attach(view);
    auto* progress = new LoadWatcher(
        view, [view] { return PageGuard::Of(view)->State(); },
        [view] {
            const gchar* address = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
            return std::string(address != nullptr ? address : "");
        });
    g_object_set_data_full(G_OBJECT(view), "qinvara-load-progress", progress,
                           [](gpointer data) { delete static_cast<LoadWatcher*>(data); });
}

}  // namespace

void TrackView(GtkWidget* view) {
    LiveViews().push_back(WEBKIT_WEB_VIEW(view));
    g_object_weak_ref(G_OBJECT(view), ViewGone, nullptr);
}

void EndAllWebProcesses() {
    // A page hung in a loop would not notice the program's end for seconds.
    for (WebKitWebView* view : std::vector<WebKitWebView*>(LiveViews()))
        webkit_web_view_terminate_web_process(view);
}

WebKitWebContext* SharedWebContext() {
    static WebKitWebContext* context = [] {
        GObjectRef<WebKitWebsiteDataManager> data = GObjectRef<WebKitWebsiteDataManager>::Adopt(
            webkit_website_data_manager_new_ephemeral());
        auto* c = WEBKIT_WEB_CONTEXT(
            g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr));
        g_signal_connect(c, "initialize-web-extensions", G_CALLBACK(ChooseWebProcessModules),
                         nullptr);
        g_signal_connect(c, "download-started", G_CALLBACK(DownloadStarted), nullptr);
        WatchPageMemory(EndForMemory);
        return c;
    }();
    return context;
}

void ExtendNewWebProcesses() { extendNewWebProcesses = true; }

WebKitSettings* SharedWebSettings() {
    static WebKitSettings* settings = [] {
        WebKitSettings* s = webkit_settings_new();
        // Compositing costs tens of megabytes a view and buys these pages nothing.
        webkit_settings_set_hardware_acceleration_policy(s,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // Script opens a window only in answer to the user; the hidden
        // counter page, which no one can click, opens none.
        webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
        // Zoom grows the pictures with the text, as a browser's does.
        webkit_settings_set_zoom_text_only(s, FALSE);
        return s;
    }();
    return settings;
}

void AskPagePowers(GtkWidget* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission), nullptr);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(OnColourChooser), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(OnNotification), nullptr);
}

void AllowPageWindows(GtkWidget* view) {
    g_signal_connect(view, "create", G_CALLBACK(OpenPageWindow), nullptr);
}

}  // namespace qinvara::webview
