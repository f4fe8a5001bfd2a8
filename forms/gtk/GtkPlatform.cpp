#include "forms/gtk/GtkPlatform.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

#include "forms/gtk/ControlWidget.h"
#include "forms/gtk/GtkContext.h"
#include "forms/gtk/TextLanguage.h"
#include "forms/gtk/WindowFrame.h"

namespace qinvara::forms {

std::unique_ptr<GtkPlatform> GtkPlatform::Open(std::string& error) {
    // Windows stand at exact screen positions, which only X11 allows.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        error = "cannot open the X display (DISPLAY is \"" +
                std::string(display != nullptr ? display : "") + "\")";
        return nullptr;
    }
    // A field that gets the focus back keeps its text and caret as they were;
    // GTK would select all of it, and the next key typed would replace it.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    ShapeTextAsSimplifiedChinese();
    gint interval = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &interval,
                 "gtk-double-click-distance", &distance, nullptr);
    auto context = std::make_unique<GtkContext>(static_cast<std::uint32_t>(interval), distance);
    context->owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    return std::unique_ptr<GtkPlatform>(new GtkPlatform(std::move(context)));
}

GtkPlatform::GtkPlatform(std::unique_ptr<GtkContext> context) : context_(std::move(context)) {}

GtkPlatform::~GtkPlatform() {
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
    return {area.width, area.height};
}

// ---- controls ----

NativeControl GtkPlatform::CreateControl(NativeWindow window, const ControlSpec& design) {
    auto id = static_cast<NativeControl>(nextId_++);
    controls_[id] = std::make_unique<ControlWidget>(*context_, Frame(window), id, design);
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
    ControlWidget* c = Control(control);
    return c != nullptr ? c->Text() : std::string();
}

void GtkPlatform::SetControlText(NativeControl control, const std::string& utf8) {
    if (ControlWidget* c = Control(control)) c->SetText(utf8);
}

void GtkPlatform::ShowPicture(NativeControl imageButton, Artwork picture) {
    if (ControlWidget* c = Control(imageButton)) c->ShowPicture(picture);
}

void GtkPlatform::StartTimer(NativeControl timer, int periodMs) {
    if (ControlWidget* c = Control(timer)) c->StartTimer(periodMs);
}

void GtkPlatform::StopTimer(NativeControl timer) {
    if (ControlWidget* c = Control(timer)) c->StopTimer();
}

// ---- browser views ----

void GtkPlatform::LoadAddress(NativeControl view, const std::string& utf8) {
    if (ControlWidget* c = Control(view); c != nullptr && c->Browser() != nullptr)
        c->Browser()->Load(utf8);
}

std::string GtkPlatform::CurrentAddress(NativeControl view) const {
    ControlWidget* c = Control(view);
    return c != nullptr && c->Browser() != nullptr ? c->Browser()->Address() : std::string();
}

void GtkPlatform::GoBack(NativeControl view) {
    if (ControlWidget* c = Control(view); c != nullptr && c->Browser() != nullptr)
        c->Browser()->GoBack();
}

void GtkPlatform::GoForward(NativeControl view) {
    if (ControlWidget* c = Control(view); c != nullptr && c->Browser() != nullptr)
        c->Browser()->GoForward();
}

// ---- the event queue and its loops ----

void GtkPlatform::Post(std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));  // owned by the idle source
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

class GtkLoop final : public EventLoop {
  public:
    GtkLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}
    ~GtkLoop() override { g_main_loop_unref(loop_); }
    GtkLoop(const GtkLoop&) = delete;
    GtkLoop& operator=(const GtkLoop&) = delete;
    void Run() override { g_main_loop_run(loop_); }
    void Quit() override { g_main_loop_quit(loop_); }

  private:
    GMainLoop* loop_;
};

}  // namespace

std::unique_ptr<EventLoop> GtkPlatform::NewLoop() { return std::make_unique<GtkLoop>(); }

// ---- boxes, the browser and the end ----

void GtkPlatform::OpenMessageBox(MessageKind kind, const std::string& utf8Text,
                                 const std::string& utf8Caption, std::function<void()> closed) {
    if (kind == MessageKind::Error) std::fprintf(stderr, "qinvara: %s\n", utf8Text.c_str());
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                               kind == MessageKind::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER,
                               GTK_BUTTONS_OK, "%s", utf8Text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), utf8Caption.c_str());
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

void GtkPlatform::OpenUrl(const std::string& utf8Address) {
    // Returns once the browser has been started, not when it is done: the
    // reminder ends the program right after, and an address still waiting
    // in an asynchronous look-up would be lost with it.
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(utf8Address.c_str(), nullptr, &error))
        g_clear_error(&error);
}

void GtkPlatform::Exit(int code) {
    std::fflush(nullptr);
    // Nothing of the program may run after this: no atexit work, no handlers.
    _exit(code);
}

}  // namespace qinvara::forms
