#include "forms/gtk/GtkPlatform.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <unistd.h>

#include <cstdio>

#include "forms/gtk/ControlWidget.h"
#include "forms/gtk/GtkContext.h"
#include "forms/gtk/LaunchFeedback.h"
#include "forms/gtk/TextLanguage.h"
#include "forms/gtk/TextSize.h"
#include "forms/gtk/WindowFrame.h"
#include "forms/gtk/controls/DrawnPicture.h"
#include "toolkit/GObjectRef.h"
#include "toolkit/GtkLoop.h"
#include "toolkit/IdleWork.h"
#include "webview/gtk/EngineProcesses.h"
#include "webview/gtk/WebView.h"

namespace qinvara::forms {

namespace {

// The program keeps no files; the GL driver the engine renders with would
// keep a shader cache under HOME. Set for the program and its engine's
// processes only, not for a browser it hands an address to.
constexpr const char* kNoShaderCache = "MESA_SHADER_CACHE_DISABLE";
bool setNoShaderCache = false;

}  // namespace

std::unique_ptr<GtkPlatform> GtkPlatform::Open(const std::string& applicationId,
                                               std::string& error) {
    if (g_getenv(kNoShaderCache) == nullptr) {
        g_setenv(kNoShaderCache, "true", TRUE);
        setNoShaderCache = true;
    }
    // The pictures decode while the toolkit starts.
    auto context = std::make_unique<GtkContext>();
    context->pictures.BeginLoad();
    // Windows stand at exact screen positions, which only X11 allows: an X
    // server comes first (Xwayland included), Wayland's own backend only
    // where there is none, and the compositor then places the windows.
    gdk_set_allowed_backends("x11,wayland");
    // The windows draw with cairo alone; GDK's OpenGL set-up would cost the
    // start tens of milliseconds. Read once by gtk_init, so it is unset again
    // before any other process could inherit it.
    const bool glChosen = g_getenv("GDK_GL") != nullptr;
    if (!glChosen) g_setenv("GDK_GL", "disable", TRUE);
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (!glChosen) g_unsetenv("GDK_GL");
    if (!opened) {
        const auto named = [](const char* variable) {
            const char* value = g_getenv(variable);
            return std::string(variable) + " is \"" + (value != nullptr ? value : "") + "\"";
        };
        error =
            "cannot open a display (" + named("DISPLAY") + ", " + named("WAYLAND_DISPLAY") + ")";
        return nullptr;
    }
#ifdef GDK_WINDOWING_WAYLAND
    // Wayland groups a window with its menu entry by the window's app id,
    // which GTK takes from the program's name.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) g_set_prgname(applicationId.c_str());
#endif
    // A field that gets the focus back keeps its text and caret as they were;
    // GTK would select all of it, and the next key typed would replace it.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    // The program keeps no files: not even a list of the files it saved.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
    ShapeTextAsSimplifiedChinese();
    FitDesktopFontToForms();
    // The font map reads the font configuration on a thread of its own from
    // the moment it exists, and the first text measured waits for that: made
    // now, it reads while the browser views are made.
    pango_cairo_font_map_get_default();
    gint interval = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &interval,
                 "gtk-double-click-distance", &distance, nullptr);
    context->clicks = DoubleClickDetector(static_cast<std::uint32_t>(interval), distance);
    context->owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    return std::unique_ptr<GtkPlatform>(new GtkPlatform(std::move(context)));
}

GtkPlatform::GtkPlatform(std::unique_ptr<GtkContext> context) : context_(std::move(context)) {}

GtkPlatform::~GtkPlatform() {
    // Before the program's folders go, at the end of main.
    GtkPlatform::EndEngineProcesses();
    controls_.clear();
    windows_.clear();
    gtk_widget_destroy(context_->owner);
}

bool GtkPlatform::LoadPictures(std::string& error) { return context_->pictures.Load(error); }

void GtkPlatform::SetListener(PlatformListener* listener) { context_->listener = listener; }

WindowFrame& GtkPlatform::Frame(NativeWindow window) const { return *windows_.at(window); }

ControlWidget* GtkPlatform::Control(NativeControl control) const {
    auto it = controls_.find(control);
    return it == controls_.end() ? nullptr : it->second.get();
}

template <typename Kind>
Kind& GtkPlatform::ControlOfKind(NativeControl control) const {
    return dynamic_cast<Kind&>(*controls_.at(control));
}

// ---- windows ----

NativeWindow GtkPlatform::CreateWindow(const WindowSpec& design, bool owned) {
    auto id = static_cast<NativeWindow>(nextId_++);
    windows_[id] = std::make_unique<WindowFrame>(*context_, id, design, owned);
    return id;
}

void GtkPlatform::MoveWindow(NativeWindow window, int x, int y) { Frame(window).Move(x, y); }
void GtkPlatform::ShowWindow(NativeWindow window) { Frame(window).Show(); }
void GtkPlatform::HideWindow(NativeWindow window) { Frame(window).Hide(); }
void GtkPlatform::ActivateWindow(NativeWindow window) { Frame(window).Activate(); }
void GtkPlatform::MinimizeWindow(NativeWindow window) { Frame(window).Minimize(); }

void GtkPlatform::ComeForward(NativeWindow window, const Launch& launch) {
    if (window == NativeWindow::None)
        EndLaunchFeedback(launch);
    else
        Frame(window).ComeForward(launch);
}
void GtkPlatform::BeginMoveByBody(NativeWindow window) { Frame(window).BeginMoveByBody(); }

void GtkPlatform::SetWindowEnabled(NativeWindow window, bool enabled) {
    Frame(window).SetEnabled(enabled);
}

bool GtkPlatform::IsWindowEnabled(NativeWindow window) const { return Frame(window).IsEnabled(); }

void GtkPlatform::DestroyWindow(NativeWindow window) {
    auto frame = windows_.find(window);
    if (frame == windows_.end()) return;
    // The controls go first, while the window they lie in still stands.
    std::erase_if(controls_, [window](const auto& c) { return c.second->Window() == window; });
    windows_.erase(frame);
}

ScreenSize GtkPlatform::PrimaryScreen() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {};
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return {.width = area.width, .height = area.height, .x = area.x, .y = area.y};
}

// ---- controls ----

NativeControl GtkPlatform::CreateControl(NativeWindow window, const ControlSpec& design) {
    auto id = static_cast<NativeControl>(nextId_++);
    controls_[id] = MakeControlWidget({*context_, Frame(window), id}, design);
    return id;
}

void GtkPlatform::SetControlVisible(NativeControl control, bool visible) {
    if (ControlWidget* c = Control(control)) c->SetVisible(visible);
}

void GtkPlatform::MoveControl(NativeControl control, int left, int top) {
    if (ControlWidget* c = Control(control)) c->Move(left, top);
}

void GtkPlatform::ResizeControl(NativeControl control, int width, int height) {
    if (ControlWidget* c = Control(control)) c->Resize(width, height);
}

void GtkPlatform::FocusControl(NativeControl control) {
    if (ControlWidget* c = Control(control)) c->Focus();
}

std::string GtkPlatform::ControlText(NativeControl control) const {
    return ControlOfKind<TextWidget>(control).Text();
}

void GtkPlatform::SetControlText(NativeControl control, const std::string& utf8) {
    ControlOfKind<TextWidget>(control).SetText(utf8);
}

void GtkPlatform::ShowPicture(NativeControl imageButton, Artwork picture) {
    ControlOfKind<DrawnPicture>(imageButton).ShowPicture(picture);
}

void GtkPlatform::SetAccessible(NativeControl control, const Accessible& accessible) {
    if (ControlWidget* c = Control(control)) c->SetAccessible(accessible);
}

void GtkPlatform::StartTimer(NativeControl timer, int periodMs) {
    ControlOfKind<TimerWidget>(timer).StartTimer(periodMs);
}

void GtkPlatform::StopTimer(NativeControl timer) { ControlOfKind<TimerWidget>(timer).StopTimer(); }

// ---- browser views ----

void GtkPlatform::LoadAddress(NativeControl view, const std::string& utf8) {
    ControlOfKind<BrowserWidget>(view).Browser().Load(utf8);
}

std::string GtkPlatform::CurrentAddress(NativeControl view) const {
    return ControlOfKind<BrowserWidget>(view).Browser().Address();
}

bool GtkPlatform::IsAtAddress(NativeControl view, std::string_view utf8) const {
    return ControlOfKind<BrowserWidget>(view).Browser().IsAt(utf8);
}

void GtkPlatform::PrepareView(NativeControl view, const std::string& utf8) {
    ControlOfKind<BrowserWidget>(view).Browser().Prepare(utf8);
}

void GtkPlatform::GoBack(NativeControl view) {
    ControlOfKind<BrowserWidget>(view).Browser().GoBack();
}

void GtkPlatform::GoForward(NativeControl view) {
    ControlOfKind<BrowserWidget>(view).Browser().GoForward();
}

void GtkPlatform::ZoomView(NativeControl view, webview::ZoomChange change) {
    ControlOfKind<BrowserWidget>(view).Browser().Zoom(change);
}

void GtkPlatform::FindInView(NativeControl view, webview::FindCommand command) {
    ControlOfKind<BrowserWidget>(view).Browser().Find(command);
}

bool GtkPlatform::IsFinding(NativeControl view) const {
    return ControlOfKind<BrowserWidget>(view).Browser().IsFinding();
}

// ---- the event queue and its loops ----

void GtkPlatform::Post(std::function<void()> work) { PostIdle(std::move(work)); }

std::unique_ptr<EventLoop> GtkPlatform::NewLoop() { return std::make_unique<GtkLoop>(); }

// ---- boxes, the browser and the end ----

void GtkPlatform::OpenMessageBox(const MessageBox& message, std::function<void()> closed) {
    const MessageKind kind = message.kind;
    if (kind == MessageKind::Error) std::fprintf(stderr, "qinvara: %s\n", message.text.c_str());
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                               kind == MessageKind::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER,
                               GTK_BUTTONS_OK, "%s", message.text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), message.caption.c_str());
    if (!message.copyable.empty()) {
        // A label of its own, so that a triple click selects just this line;
        // the dialog leaves the focus on its button all the same.
        GtkWidget* copyable = gtk_label_new(message.copyable.c_str());
        gtk_label_set_selectable(GTK_LABEL(copyable), TRUE);
        gtk_label_set_line_wrap(GTK_LABEL(copyable), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(copyable), PANGO_WRAP_CHAR);
        gtk_label_set_max_width_chars(GTK_LABEL(copyable), 60);
        gtk_label_set_xalign(GTK_LABEL(copyable), 0);
        gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
                           copyable, FALSE, FALSE, 0);
        gtk_widget_show(copyable);
    }
    if (kind == MessageKind::Plain) {
        // Wide enough for its caption to show even when the text is short or empty.
        gtk_window_set_default_size(GTK_WINDOW(box), 280, -1);
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    }
    // Every way of closing the box ends in one response; the box goes, then
    // the waiting loop hears of it.
    auto* then = new std::function<void()>(std::move(closed));
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer data) {
            auto* done = static_cast<std::function<void()>*>(data);
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (*done) std::exchange(*done, nullptr)();
        }),
        then, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show(box);
}

void GtkPlatform::GiveLaunchedPrograms(std::string variable, std::optional<std::string> value) {
    launchEnvironment_.emplace_back(std::move(variable), std::move(value));
}

bool GtkPlatform::OpenUrl(const std::string& utf8Address) {
    // Returns once the browser has been started, not when it is done: the
    // reminder ends the program right after, and an address still waiting
    // in an asynchronous look-up would be lost with it.
    GObjectRef<GAppLaunchContext> launch =
        GObjectRef<GAppLaunchContext>::Adopt(g_app_launch_context_new());
    if (setNoShaderCache) g_app_launch_context_unsetenv(launch.get(), kNoShaderCache);
    for (const auto& [variable, value] : launchEnvironment_) {
        if (value) {
            g_app_launch_context_setenv(launch.get(), variable.c_str(), value->c_str());
        } else {
            g_app_launch_context_unsetenv(launch.get(), variable.c_str());
        }
    }
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(utf8Address.c_str(), launch.get(), &error)) return true;
    std::fprintf(stderr, "qinvara: cannot open %s: %s\n", utf8Address.c_str(), error->message);
    g_clear_error(&error);
    return false;
}

void GtkPlatform::EndEngineProcesses() {
    // Each view hears of its own first: a hung page is ended at once.
    webview::WebView::EndAllWebProcesses();
    webview::EndEngineProcesses();
}

void GtkPlatform::Exit(int code) {
    EndEngineProcesses();
    std::fflush(nullptr);
    // Nothing of the program may run after this: no atexit work, no handlers.
    _exit(code);
}

}  // namespace qinvara::forms
