#include "webview/gtk/WebSession.h"

#include <filesystem>
#include <string>

#include "toolkit/FoldersLeftAsFound.h"
#include "toolkit/GObjectRef.h"
#include "toolkit/ModalDialog.h"
#include "webview/PagePowers.h"
#include "webview/gtk/ChooserSettings.h"
#include "webview/gtk/PageMemory.h"
#include "webview/gtk/WebView.h"

namespace qinvara::webview {
namespace {

// Whether the view asks the user anything, as its owner knows; a view
// without one would ask nobody anything.
bool Silent(GtkWidget* view) {
    const WebView* owner = WebView::Of(view);
    return owner == nullptr || owner->State().silent;
}

// ---- downloads ----

gboolean ChooseDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // A download without a view is one nobody sees.
    const ViewState state =
        view == nullptr ? ViewState{}
                        : ViewState{.visible = gtk_widget_is_visible(GTK_WIDGET(view)) != FALSE,
                                    .silent = Silent(GTK_WIDGET(view))};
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
    if (ExecDialog(GTK_DIALOG(chooser)) == ModalResult::Accepted) {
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

}  // namespace

WebKitWebContext* SharedWebContext() {
    static WebKitWebContext* context = [] {
        GObjectRef<WebKitWebsiteDataManager> data = GObjectRef<WebKitWebsiteDataManager>::Adopt(
            webkit_website_data_manager_new_ephemeral());
        auto* c = WEBKIT_WEB_CONTEXT(
            g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr));
        g_signal_connect(c, "initialize-web-extensions", G_CALLBACK(ChooseWebProcessModules),
                         nullptr);
        g_signal_connect(c, "download-started", G_CALLBACK(DownloadStarted), nullptr);
        WatchPageMemory(WebView::EndForMemory);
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

}  // namespace qinvara::webview
