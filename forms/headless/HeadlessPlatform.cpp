/*
 * Each window and control is a record in `windows` or `controls`, keyed by a handle from one
 * shared counter, and each request from the layer updates its record and usually appends a line to
 * `log`. Web views act out an engine: a back-forward list, the address the engine has committed,
 * and the address reported through `reported`. Posted work waits in `queue_` until a loop or the
 * test steps it; a loop that runs dry calls `whenIdle` or throws. Input methods call the listener
 * directly, so `SetListener` must come first, and every call naming a handle throws
 * std::out_of_range from `.at` unless that handle was created here.
 */
#include "forms/headless/HeadlessPlatform.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace qinvara::forms {

namespace {

// Returns the counter's value, then advances it. Windows and controls share `nextId_`, so a window
// made first gets 1 and the next control gets 2, and no two handles are ever equal.
template <typename Handle>
Handle Next(std::uint32_t& counter) {
    return static_cast<Handle>(counter++);
}

}  // namespace

// ---- windows ----

NativeWindow HeadlessPlatform::CreateWindow(const WindowSpec& design, bool owned) {
    // A refused window uses up no id and writes nothing to the log.
    if (refuseWindows) return NativeWindow::None;
    auto id = Next<NativeWindow>(nextId_);
    WindowRecord w;
    w.design = design;
    w.owned = owned;
    windows[id] = w;
    // The suffix lets a test tell an owned window from a top-level one.
    log.push_back("create " + NameOf(id) + (owned ? " owned" : ""));
    return id;
}

void HeadlessPlatform::MoveWindow(NativeWindow window, int x, int y) {
    windows.at(window).x = x;
    windows.at(window).y = y;
    log.push_back("move " + NameOf(window) + " " + std::to_string(x) + "," + std::to_string(y));
}

void HeadlessPlatform::ShowWindow(NativeWindow window) {
    auto& w = windows.at(window);
    w.shown = true;
    w.minimized = false;
    log.push_back("show " + NameOf(window));
    // Showing also makes the window active, but the listener is not told `Activated`; only
    // `ActivateFromTaskbar` tells it.
    active = window;
}

// A window has a focused control only when the one global `focus` belongs to it.
NativeControl HeadlessPlatform::FocusIn(NativeWindow window) const {
    return (focus != NativeControl::None && controls.at(focus).window == window)
               ? focus
               : NativeControl::None;
}

void HeadlessPlatform::HideWindow(NativeWindow window) {
    auto& w = windows.at(window);
    // Hiding an already hidden window writes nothing and sends no `Deactivated`.
    if (!w.shown) return;
    w.shown = false;
    log.push_back("hide " + NameOf(window));
    // Only the active window reports losing activation, and `active` is cleared before the
    // listener runs, so the listener sees no active window.
    if (active == window) {
        active = NativeWindow::None;
        listener_->Deactivated(window, FocusIn(window));
    }
}

void HeadlessPlatform::ActivateWindow(NativeWindow window) {
    windows.at(window).minimized = false;
    log.push_back("activate " + NameOf(window));
    active = window;
}

// With no window, the launch is still recorded as answered.
void HeadlessPlatform::ComeForward(NativeWindow window, const Launch& launch) {
    if (window != NativeWindow::None) ActivateWindow(window);
    answeredLaunches.push_back(launch);
}

void HeadlessPlatform::MinimizeWindow(NativeWindow window) {
    windows.at(window).minimized = true;
    log.push_back("minimize " + NameOf(window));
}

void HeadlessPlatform::SetWindowEnabled(NativeWindow window, bool enabled) {
    windows.at(window).enabled = enabled;
    log.push_back((enabled ? "enable " : "disable ") + NameOf(window));
}

bool HeadlessPlatform::IsWindowEnabled(NativeWindow window) const {
    return windows.at(window).enabled;
}

// The record stays, marked destroyed, so `WindowOf` still works on it while `WindowNamed` skips
// it; unlike hiding, this sends no `Deactivated`.
void HeadlessPlatform::DestroyWindow(NativeWindow window) {
    auto& w = windows.at(window);
    w.destroyed = true;
    w.shown = false;
    log.push_back("destroy " + NameOf(window));
    if (active == window) active = NativeWindow::None;
    if (FocusIn(window) != NativeControl::None) focus = NativeControl::None;
}

void HeadlessPlatform::BeginMoveByBody(NativeWindow window) {
    log.push_back("drag " + NameOf(window));
}

// ---- controls ----

NativeControl HeadlessPlatform::CreateControl(NativeWindow window, const ControlSpec& design) {
    auto id = Next<NativeControl>(nextId_);
    ControlRecord c;
    c.design = design;
    c.window = window;
    c.left = design.at.left;
    c.top = design.at.top;
    c.width = design.at.width;
    c.height = design.at.height;
    // Whatever its kind, a control starts with the text or the picture its props give.
    std::visit(
        [&c](const auto& props) {
            // Each requires-expression is checked per props type: a kind with `text` copies it, a
            // kind with `normal` copies that picture, and a kind with neither keeps the empty
            // defaults.
            if constexpr (requires { props.text; }) c.text = props.text;
            if constexpr (requires { props.normal; }) c.picture = props.normal;
        },
        design.props);
    controls[id] = c;
    // This line logs the design name, so it is written before the record is looked up by handle.
    log.push_back("create control " + design.name);
    return id;
}

void HeadlessPlatform::SetControlVisible(NativeControl control, bool visible) {
    controls.at(control).visible = visible;
    log.push_back((visible ? "show control " : "hide control ") + NameOf(control));
}

void HeadlessPlatform::MoveControl(NativeControl control, int left, int top) {
    controls.at(control).left = left;
    controls.at(control).top = top;
    log.push_back("move control " + NameOf(control) + " " + std::to_string(left) + "," +
                  std::to_string(top));
}

void HeadlessPlatform::ResizeControl(NativeControl control, int width, int height) {
    controls.at(control).width = width;
    controls.at(control).height = height;
    log.push_back("resize control " + NameOf(control) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
}

void HeadlessPlatform::FocusControl(NativeControl control) {
    focus = control;
    log.push_back("focus " + NameOf(control));
}

std::string HeadlessPlatform::ControlText(NativeControl control) const {
    return controls.at(control).text;
}

void HeadlessPlatform::SetControlText(NativeControl control, const std::string& utf8) {
    controls.at(control).text = utf8;
    log.push_back("text " + NameOf(control) + " " + utf8);
}

// Only the record changes; picture swaps are not logged.
void HeadlessPlatform::ShowPicture(NativeControl imageButton, Artwork picture) {
    controls.at(imageButton).picture = picture;
}

// ---- web views ----

namespace {

// Drops the entries ahead of the current one, then appends. For example, history [a,b,c] at 2
// (current b) and Push(d) gives [a,b,d] at 3.
void Push(HeadlessPlatform::ControlRecord& c, const std::string& address) {
    c.history.resize(c.historyAt);
    c.history.push_back(address);
    c.historyAt = c.history.size();
}

// With no current entry it returns an empty string that lives for the whole program, so the
// reference never dangles.
const std::string& Current(const HeadlessPlatform::ControlRecord& c) {
    static const std::string none;
    return c.historyAt == 0 ? none : c.history[c.historyAt - 1];
}

}  // namespace

// `Requested` gets the old engine address before `Push` moves the list; `engineAddress` stays
// unchanged until `CommitLoad`.
void HeadlessPlatform::LoadAddress(NativeControl view, const std::string& utf8) {
    auto& c = controls.at(view);
    // Like the engine, the view goes on saying where it was until the new
    // page commits.
    c.reported.Requested(utf8, c.engineAddress);
    Push(c, utf8);
    c.reported.LoadStarted(c.engineAddress);
    log.push_back("load " + c.design.name + " " + utf8);
}

// The engine takes the current list entry as its own address, which is the address the last
// `LoadAddress` pushed.
void HeadlessPlatform::CommitLoad(NativeControl view) {
    auto& c = controls.at(view);
    c.engineAddress = Current(c);
    c.reported.LoadCommitted(c.engineAddress);
}

// The page goes there with no request from the program, so the start and the commit are reported
// together.
void HeadlessPlatform::PageGoesTo(NativeControl view, const std::string& utf8) {
    auto& c = controls.at(view);
    Push(c, utf8);
    c.engineAddress = utf8;
    c.reported.LoadStarted(utf8);
    c.reported.LoadCommitted(utf8);
}

std::string HeadlessPlatform::CurrentAddress(NativeControl view) const {
    // Counted even though the method is const, because `addressReads` is mutable.
    ++addressReads;
    const auto& c = controls.at(view);
    return std::string(c.reported.Report(c.engineAddress));
}

bool HeadlessPlatform::IsAtAddress(NativeControl view, std::string_view utf8) const {
    ++addressReads;
    const auto& c = controls.at(view);
    return c.reported.Report(c.engineAddress) == utf8;
}

// Every call is recorded in `prepared`, even when `preparing.Ask()` then stops it.
void HeadlessPlatform::PrepareView(NativeControl view, const std::string& utf8) {
    prepared.push_back({view, utf8});
    auto& c = controls.at(view);
    if (!c.preparing.Ask()) return;
    // As the engine's view, it loads its empty page only while it shows
    // nothing; the page commits at once.
    if (c.historyAt != 0 || !c.engineAddress.empty()) return;
    c.reported.Preparing(webview::PreparedPage::kAddress);
    c.preparedFirst = true;
    c.engineAddress = webview::PreparedPage::kAddress;
}

void HeadlessPlatform::GoBack(NativeControl view) {
    auto& c = controls.at(view);
    // The entry behind the current one, in the engine's list, which starts
    // with the prepared page when the view loaded one.
    std::optional<std::string_view> back;
    // Here back is the entry before the current one. For example, history [a,b] at 2 gives a; at 1
    // with `preparedFirst` it is the prepared page; otherwise there is none.
    if (c.historyAt >= 2) {
        back = c.history[c.historyAt - 2];
    } else if (c.historyAt == 1 && c.preparedFirst) {
        back = webview::PreparedPage::kAddress;
    }
    // True when the back entry is the first one in the engine's list. For example, history at 2
    // without the prepared page, or at 1 with it.
    const bool backIsOldest = c.historyAt + (c.preparedFirst ? 1 : 0) == 2;
    if (!c.preparing.MayGoBackTo(back, backIsOldest)) return;
    --c.historyAt;
    // Reaching 0 means the engine is back on the prepared page, which `back` holds.
    c.engineAddress = c.historyAt == 0 ? std::string(*back) : Current(c);
    c.reported.HistoryStepped();
}

void HeadlessPlatform::GoForward(NativeControl view) {
    auto& c = controls.at(view);
    // At the newest entry, going forward changes nothing and sends nothing to `reported`.
    if (c.historyAt >= c.history.size()) return;
    ++c.historyAt;
    c.engineAddress = Current(c);
    c.reported.HistoryStepped();
}

void HeadlessPlatform::ZoomView(NativeControl view, webview::ZoomChange change) {
    auto& c = controls.at(view);
    // The new level is computed from the stored level, starting at `kNormalZoom`.
    c.zoom = webview::ZoomedLevel(c.zoom, change);
    log.push_back("zoom " + NameOf(view) + " " + webview::ZoomNoticeText(c.zoom));
}

void HeadlessPlatform::FindInView(NativeControl view, webview::FindCommand command) {
    using webview::FindCommand;
    // A step on a closed bar opens it, as Open does.
    controls.at(view).finding = command != FindCommand::Close;
    const char* what = command == FindCommand::Open       ? "open"
                       : command == FindCommand::Next     ? "next"
                       : command == FindCommand::Previous ? "previous"
                                                          : "close";
    log.push_back("find " + NameOf(view) + " " + what);
}

// ---- timers ----

void HeadlessPlatform::StartTimer(NativeControl timer, int periodMs) {
    // Only the period is stored; ticks come only from the test's `Tick`.
    controls.at(timer).timerPeriod = periodMs;
    log.push_back("start timer " + NameOf(timer) + " " + std::to_string(periodMs));
}

void HeadlessPlatform::StopTimer(NativeControl timer) {
    controls.at(timer).timerPeriod = 0;
    log.push_back("stop timer " + NameOf(timer));
}

// ---- loops and boxes ----

class HeadlessPlatform::Loop final : public EventLoop {
  public:
    // Each loop has its own quit flag, so quitting an inner loop such as a message box's does not
    // end an outer one.
    explicit Loop(HeadlessPlatform& platform) : platform_(platform) {}
    void Run() override { platform_.RunUntilQuit(quit_); }
    void Quit() override { quit_ = true; }

  private:
    HeadlessPlatform& platform_;
    bool quit_ = false;
};

std::unique_ptr<EventLoop> HeadlessPlatform::NewLoop() { return std::make_unique<Loop>(*this); }

// Loops are numbered in the order they start, so nested runs show up in the log as "loop 2" …
// "loop 2 ended" inside loop 1. The flag is checked only between pieces of work.
void HeadlessPlatform::RunUntilQuit(const bool& quit) {
    const std::string name = "loop " + std::to_string(++loopsRun_);
    log.push_back(name);
    while (!quit) {
        if (Step()) continue;
        if (whenIdle) {
            // The script is moved out and cleared before it runs, so it can set the next
            // `whenIdle`; a script that sets none leaves the loop to throw once the queue is
            // empty.
            auto script = std::move(whenIdle);
            whenIdle = nullptr;
            script();
            continue;
        }
        throw std::logic_error(
            "an event loop would wait for ever: nothing is queued and no script is left");
    }
    log.push_back(name + " ended");
}

void HeadlessPlatform::OpenMessageBox(const MessageBox& box, std::function<void()> closed) {
    boxes.push_back(box);
    // Error boxes go only to `fatalErrors` and `boxes`: they are neither in `messages` nor in the
    // log.
    if (box.kind == MessageKind::Error) {
        fatalErrors.push_back(box.text);
    } else {
        messages.emplace_back(box.text, box.caption);
        log.push_back("message " + box.caption);
    }
    // The user reads the box, then closes it: both happen in its loop.
    Post([this, closed = std::move(closed)] {
        // Taken and cleared on first use, so it runs for the first box that closes afterwards and
        // not for later ones.
        if (whileMessageShown) std::exchange(whileMessageShown, nullptr)();
        closed();
    });
}

// Work runs first in, first out; it is popped before it runs, so work that posts more only adds to
// the back of the queue.
bool HeadlessPlatform::Step() {
    if (queue_.empty()) return false;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    work();
    return true;
}

// ---- input ----

void HeadlessPlatform::PressKey(NativeWindow window, int virtualKey, int modifiers,
                                bool leftByBrowser) {
    // The listener gets the window's focused control, or None when the focus is in another window.
    KeyRoute route =
        listener_->KeyDown(window, {virtualKey, modifiers, FocusIn(window), leftByBrowser});
    log.push_back(std::string("key ") + std::to_string(virtualKey) +
                  (route == KeyRoute::Consumed ? " consumed" : " to control"));
}

// `active` is set before the listener is told, so the listener already sees the window as active.
void HeadlessPlatform::ActivateFromTaskbar(NativeWindow window) {
    active = window;
    listener_->Activated(window);
}

// All three events are reported over the button at the default point (1,1), with no modifiers.
void HeadlessPlatform::ClickImageButton(NativeControl button) {
    Pointer(button, PointerAction::Enter, true);
    Pointer(button, PointerAction::Press, true);
    Pointer(button, PointerAction::Release, true);
}

// The map is ordered by handle, so with several live windows of one name the earliest created is
// returned.
NativeWindow HeadlessPlatform::WindowNamed(WindowName name) const {
    for (const auto& [id, w] : windows) {
        if (w.design.name == name && !w.destroyed) return id;
    }
    return NativeWindow::None;
}

// Hidden controls count too; the first match in handle order is returned.
NativeControl HeadlessPlatform::ControlNamed(NativeWindow window, const std::string& name) const {
    for (const auto& [id, c] : controls) {
        if (c.window == window && c.design.name == name) return id;
    }
    return NativeControl::None;
}

}  // namespace qinvara::forms
