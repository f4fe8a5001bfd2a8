// The form layer's orders and rules, driven through the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms/Centring.h"
#include "forms/FormLayer.h"
#include "forms/ImageButton.h"
#include "forms/headless/HeadlessPlatform.h"
#include "keys/KeyCodes.h"
#include "text/CodePage.h"

namespace qinvara::forms {
namespace {

using PA = PointerAction;

// The test forms' handlers: each records its event and then does what the
// test asks of it.
struct Recorder {
    Handler Record(const char* what) {
        return [this, what](FormLayer& layer, const EventArgs& args) {
            events.emplace_back(what);
            return action ? action(layer, what, args) : Reply::Nothing;
        };
    }

    std::vector<std::string> events;
    std::function<Reply(FormLayer&, const std::string&, const EventArgs&)> action;
};

constexpr char kMainCreated[] = "Main.Created";
constexpr char kMainDestroyed[] = "Main.WillBeDestroyed";
constexpr char kDialogCreated[] = "Dialog.Created";
constexpr char kDialogDestroyed[] = "Dialog.WillBeDestroyed";
constexpr char kFieldKey[] = "Field.KeyPressed";
constexpr char kLabelPress[] = "Label.LeftMousePressed";
constexpr char kFieldPress[] = "Field.LeftMousePressed";
constexpr char kButtonPress[] = "Button.LeftMousePressed";
constexpr char kButtonClicked[] = "Button.Clicked";
constexpr char kTimerTick[] = "Timer.Tick";

// The test windows and their controls, declared once as the program's are.
constexpr WindowName kMain{"Main"};
constexpr LabelKey kLabel{kMain, "Label"};
constexpr TimerKey kTimer{kMain, "Timer"};
constexpr ImageButtonKey kButton{kMain, "Button"};
constexpr WebViewKey kView{kMain, "View"};
constexpr EditKey kFirst{kMain, "First"};
constexpr EditKey kHidden{kMain, "Hidden"};
constexpr EditKey kNoStop{kMain, "NoStop"};
constexpr EditKey kField{kMain, "Field"};
constexpr WindowName kDialog{"Dialog"};
constexpr EditKey kNotes{kDialog, "Notes"};
constexpr PushButtonKey kOk{kDialog, "Ok"};

ControlSpec Edit(EditKey key, bool tabStop, bool multiLine = false) {
    return Control(key,
                   {.at = {10, 10, 100, 20}, .tabStop = tabStop, .props = {"", {}, multiLine, 0}});
}

Form MakeMain(Recorder& r) {
    Form f;
    f.window.name = kMain;
    f.window.caption = "Main";
    f.window.width = 1000;
    f.window.height = 600;
    f.window.startCentred = true;
    f.window.escCloses = true;
    f.window.moveByBody = true;
    f.controls = {
        Control(kLabel,
                {.at = {872, 8, 24, 16}, .props = {"about", {255, 255, 255}, {}, Align::Left}}),
        Control(kTimer, {.at = {208, 8, 16, 16}, .visible = false, .props = {0}}),
        Control(kButton,
                {.at = {975, 5, 20, 20},
                 .props = {Artwork::CloseNormal, Artwork::CloseHover, Artwork::ClosePressed}}),
        Control(kView,
                {.at = {128, 168, 48, 48}, .visible = false, .tabStop = true, .props = {"", true}}),
        Edit(kFirst, true),
        Edit(kHidden, true),
        Edit(kNoStop, false),
        Edit(kField, true),
    };
    f.controls[5].visible = false;
    f.bindings = {
        {kThisWindow, Event::Created, r.Record(kMainCreated)},
        {kThisWindow, Event::WillBeDestroyed, r.Record(kMainDestroyed)},
        {kField, Event::KeyPressed, r.Record(kFieldKey)},
        {kLabel, Event::LeftMousePressed, r.Record(kLabelPress)},
        {kField, Event::LeftMousePressed, r.Record(kFieldPress)},
        {kButton, Event::LeftMousePressed, r.Record(kButtonPress)},
        {kButton, Event::Clicked, r.Record(kButtonClicked)},
        {kTimer, Event::Tick, r.Record(kTimerTick)},
    };
    return f;
}

Form MakeDialog(Recorder& r) {
    Form f;
    f.window.name = kDialog;
    f.window.caption = "Dialog";
    f.window.width = 359;
    f.window.height = 230;
    f.window.border = Border::Fixed;
    f.window.startCentred = true;
    f.window.escCloses = true;
    f.window.showInTaskbar = true;  // modal windows are owned all the same
    f.controls = {Edit(kNotes, true, true),
                  Control(kOk, {.at = {1, 1, 80, 24}, .tabStop = true, .props = {"OK"}})};
    f.bindings = {
        {kThisWindow, Event::Created, r.Record(kDialogCreated)},
        {kThisWindow, Event::WillBeDestroyed, r.Record(kDialogDestroyed)},
    };
    return f;
}

constexpr char kViewPage[] = "http://update.test/id/page.html?1";
// The main form with a page of its own for the view to load.
Form MakeMainWithPage(Recorder& r) {
    Form f = MakeMain(r);
    std::get<WebViewProps>(f.controls[3].props).address = kViewPage;
    return f;
}

Form MakeReadable(Recorder& r);
Form WithAltLeft(Recorder& r);

class FormLayerTest : public ::testing::Test {
  protected:
    // Index of the first log entry equal to `entry`, or -1.
    int At(const std::string& entry) const {
        auto it = std::find(platform.log.begin(), platform.log.end(), entry);
        return it == platform.log.end() ? -1 : static_cast<int>(it - platform.log.begin());
    }
    NativeWindow Main() const { return platform.WindowNamed(kMain); }
    NativeWindow Dialog() const { return platform.WindowNamed(kDialog); }
    NativeControl Ctl(NativeWindow w, const std::string& name) const {
        return platform.ControlNamed(w, name);
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    Recorder recorder;
    std::vector<std::string>& events = recorder.events;
    const Form mainForm = MakeMain(recorder);
    const Form dialogForm = MakeDialog(recorder);
    const Form mainWithPage = MakeMainWithPage(recorder);
    const Form readableForm = MakeReadable(recorder);
    const Form mainWithKeys = WithAltLeft(recorder);
    HeadlessPlatform platform;
    FormLayer layer{platform};
};

// ---- loading ----

TEST_F(FormLayerTest, LoadCreatesHiddenThenControlsInFormOrderThenCreatedThenShows) {
    recorder.action = [&](FormLayer&, const std::string& what, const EventArgs&) {
        if (what == kMainCreated) platform.log.push_back("Created");
        return Reply::Nothing;
    };
    ASSERT_TRUE(layer.LoadWindow(mainForm));
    std::vector<std::string> expected = {
        "create Main",
        "create control Label",
        "create control Timer",
        "create control Button",
        "create control View",
        "create control First",
        "create control Hidden",
        "create control NoStop",
        "create control Field",
        "show control Label",
        "show control Button",
        "show control First",
        "show control NoStop",
        "show control Field",
        "move Main 183,84",
        "Created",
        "show Main",
        "focus Field",
    };
    EXPECT_EQ(platform.log, expected);
    EXPECT_FALSE(platform.WindowOf(Main()).owned) << "a taskbar window has no owner";
}

TEST_F(FormLayerTest, AViewsOwnPageStartsOnceEveryControlOfItsWindowExistsAndBeforeCreated) {
    recorder.action = [&](FormLayer&, const std::string& what, const EventArgs&) {
        if (what == kMainCreated) platform.log.push_back("Created");
        return Reply::Nothing;
    };
    ASSERT_TRUE(layer.LoadWindow(mainWithPage));
    const std::string load = std::string("load View ") + kViewPage;
    ASSERT_NE(At(load), -1);
    EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), load), 1);
    EXPECT_GT(At(load), At("create control Field")) << "the window's last control";
    EXPECT_LT(At(load), At("Created"));
    EXPECT_EQ(platform.CurrentAddress(Ctl(Main(), "View")), kViewPage);
}

struct CentringCase {
    int screenW, screenH, windowW, windowH, x, y;
};

class Centring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(Centring, TruncatesTowardZeroOnTheFullScreen) {
    const auto& c = GetParam();
    EXPECT_EQ(CentredOrigin(c.screenW, c.windowW), c.x);
    EXPECT_EQ(CentredOrigin(c.screenH, c.windowH), c.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, Centring,
                         ::testing::Values(CentringCase{800, 600, 1000, 600, -100, 0},
                                           CentringCase{1366, 768, 1000, 600, 183, 84},
                                           CentringCase{1365, 767, 1000, 600, 182, 83},
                                           // -1/2 is 0, not -1: toward zero, not down.
                                           CentringCase{999, 601, 1000, 600, 0, 0},
                                           CentringCase{801, 599, 1000, 600, -99, 0},
                                           CentringCase{1920, 1080, 394, 328, 763, 376}));

TEST_F(FormLayerTest, StartCentredUsesThePlatformsPrimaryScreen) {
    platform.screen = {800, 600};
    layer.LoadWindow(mainForm);
    EXPECT_EQ(platform.WindowOf(Main()).x, -100);
    EXPECT_EQ(platform.WindowOf(Main()).y, 0);
}

// A laptop's panel left of the primary monitor: the window is centred on
// the primary one, not across the seam.
TEST_F(FormLayerTest, StartCentredCentresOnThePrimaryMonitorWhereverItStands) {
    platform.screen = {.width = 1920, .height = 1080, .x = 1366, .y = 120};
    layer.LoadWindow(mainForm);
    EXPECT_EQ(platform.WindowOf(Main()).x, 1366 + 460);
    EXPECT_EQ(platform.WindowOf(Main()).y, 120 + 240);
}

TEST_F(FormLayerTest, FirstShowHappensEvenWhenCreatedHidesTheWindow) {
    recorder.action = [&](FormLayer& l, const std::string& what, const EventArgs&) {
        if (what == kMainCreated) l.SetVisible(mainForm, false);
        return Reply::Nothing;
    };
    layer.LoadWindow(mainForm);
    EXPECT_TRUE(platform.WindowOf(Main()).shown);
    EXPECT_TRUE(layer.IsVisible(mainForm));
}

TEST_F(FormLayerTest, ShowingDuringCreatedIsTheFirstShowAndItIsNotRepeated) {
    recorder.action = [&](FormLayer& l, const std::string& what, const EventArgs&) {
        if (what == kMainCreated) l.SetVisible(mainForm, true);
        return Reply::Nothing;
    };
    layer.LoadWindow(mainForm);
    EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), "show Main"), 1);
}

TEST_F(FormLayerTest, ModalWindowLoadedFromCreatedKeepsTheFirstWindowHiddenUntilItIsGone) {
    bool mainShownWhileDialogUp = true;
    bool mainEnabledWhileDialogUp = true;
    recorder.action = [&](FormLayer& l, const std::string& what, const EventArgs&) {
        if (what == kMainCreated) {
            platform.whenIdle = [&] {
                mainShownWhileDialogUp = platform.WindowOf(Main()).shown;
                mainEnabledWhileDialogUp = platform.WindowOf(Main()).enabled;
                platform.PressKey(Dialog(), vk::Escape);
            };
            l.Exec(dialogForm);
            events.push_back("Exec returned");
        }
        return Reply::Nothing;
    };
    layer.LoadWindow(mainForm);
    EXPECT_FALSE(mainShownWhileDialogUp);
    EXPECT_FALSE(mainEnabledWhileDialogUp) << "hidden windows are disabled too";
    std::vector<std::string> expected = {kMainCreated, kDialogCreated, kDialogDestroyed,
                                         "Exec returned"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(platform.WindowOf(Main()).shown);
    EXPECT_TRUE(platform.WindowOf(Main()).enabled);
    EXPECT_LT(At("disable Main"), At("enable Main"));
    EXPECT_LT(At("enable Main"), At("show Main"));
}

// A second start of the program hands over: the window the user works in
// comes forward, restored if minimised.
TEST_F(FormLayerTest, BringForwardActivatesTheWindowTheUserWorksIn) {
    layer.BringForward();
    EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), "activate Main"), 0)
        << "nothing is shown yet";
    layer.LoadWindow(mainForm);
    layer.Minimize(mainForm.window.name);
    platform.log.clear();
    layer.BringForward();
    EXPECT_EQ(platform.log, std::vector<std::string>{"activate Main"});
    EXPECT_FALSE(platform.WindowOf(Main()).minimized);

    bool dialogBroughtForward = false;
    platform.whenIdle = [&] {
        platform.log.clear();
        layer.BringForward();
        dialogBroughtForward = platform.log == std::vector<std::string>{"activate Dialog"};
        platform.Close(Dialog());
    };
    layer.Exec(dialogForm);
    EXPECT_TRUE(dialogBroughtForward) << "the modal window, not the one it disabled";
    platform.log.clear();
    layer.BringForward();
    EXPECT_EQ(platform.log, std::vector<std::string>{"activate Main"}) << "once it is gone";
}

// The launch a later start hands over is answered whether or not a window can
// come forward for it, so that no launcher's busy cursor waits for nothing.
TEST_F(FormLayerTest, BringForwardAnswersTheLaunchWithTheWindowOrWithoutOne) {
    const Launch early{.startupId = "menu-1_TIME10", .activationToken = ""};
    layer.BringForward(early);
    EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), "activate Main"), 0);
    EXPECT_EQ(platform.answeredLaunches, std::vector<Launch>{early}) << "before any window";

    layer.LoadWindow(mainForm);
    layer.Minimize(mainForm.window.name);
    platform.log.clear();
    const Launch later{.startupId = "menu-2_TIME20", .activationToken = "token-2"};
    layer.BringForward(later);
    EXPECT_EQ(platform.log, std::vector<std::string>{"activate Main"});
    EXPECT_FALSE(platform.WindowOf(Main()).minimized);
    EXPECT_EQ(platform.answeredLaunches, (std::vector<Launch>{early, later}));
}

TEST_F(FormLayerTest, ModalWindowIsOwnedAndRestoresEachEarlierEnabledState) {
    layer.LoadWindow(mainForm);
    platform.SetWindowEnabled(Main(), false);  // already disabled before the dialog
    platform.whenIdle = [&] { platform.Close(Dialog()); };
    layer.Exec(dialogForm);
    EXPECT_TRUE(platform.windows.begin()->second.design.name == kMain);
    EXPECT_FALSE(platform.WindowOf(Main()).enabled) << "it goes back to disabled, as it was";
    auto dialog = std::find_if(platform.windows.begin(), platform.windows.end(),
                               [](const auto& w) { return w.second.design.name == kDialog; });
    EXPECT_TRUE(dialog->second.owned);
}

TEST_F(FormLayerTest, ModalWaitsNestAndEachReturnsWhenItsWindowIsGone) {
    Form inner = MakeDialog(recorder);
    inner.window.name = WindowName{"Inner"};
    inner.bindings.clear();
    layer.LoadWindow(mainForm);
    std::vector<std::string> order;
    platform.whenIdle = [&] {
        platform.whenIdle = [&] {
            order.push_back("inner up");
            platform.Close(platform.WindowNamed(WindowName{"Inner"}));
        };
        EXPECT_EQ(layer.Exec(inner), ModalResult::Closed);
        order.push_back("inner returned");
        platform.whenIdle = [&] { platform.Close(Dialog()); };
    };
    EXPECT_EQ(layer.Exec(dialogForm), ModalResult::Closed);
    order.push_back("outer returned");
    std::vector<std::string> expected = {"inner up", "inner returned", "outer returned"};
    EXPECT_EQ(order, expected);
}

TEST_F(FormLayerTest, LoadingALoadedWindowOnlyActivatesIt) {
    layer.LoadWindow(mainForm);
    platform.log.clear();
    EXPECT_TRUE(layer.LoadWindow(mainForm));
    EXPECT_EQ(layer.Exec(mainForm), ModalResult::BroughtForward) << "and nobody waits for it";
    EXPECT_EQ(Count(kMainCreated), 1);
    std::vector<std::string> expected = {"activate Main", "activate Main"};
    EXPECT_EQ(platform.log, expected);
}

TEST_F(FormLayerTest, LoadingAWindowPendingUnloadDestroysItFirst) {
    layer.LoadWindow(mainForm);
    layer.UnloadWindow(mainForm);
    layer.LoadWindow(mainForm);
    std::vector<std::string> expected = {kMainCreated, kMainDestroyed, kMainCreated};
    EXPECT_EQ(events, expected);
    platform.RunPending();  // the stale request finds a fresh instance and leaves it
    EXPECT_TRUE(layer.IsLoaded(mainForm));
    EXPECT_EQ(Count(kMainDestroyed), 1);
}

TEST_F(FormLayerTest, AWindowThatCannotBeCreatedReportsFalseAndRaisesNothing) {
    platform.refuseWindows = true;
    EXPECT_FALSE(layer.LoadWindow(mainForm));
    EXPECT_EQ(layer.Exec(dialogForm), ModalResult::NotShown);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(layer.IsLoaded(mainForm));
}

// ---- unloading, closing and ending ----

TEST_F(FormLayerTest, UnloadIsPostedAndTheWindowStaysReadableUntilItIsTaken) {
    layer.LoadWindow(mainForm);
    layer.SetExitRoutine([&] { events.push_back("ExitRoutine"); });
    layer.Control(kField).SetText(Text("q"));
    layer.UnloadWindow(mainForm);
    EXPECT_TRUE(layer.IsLoaded(mainForm));
    EXPECT_EQ(layer.Control(kField).GetText(), Text("q"));
    EXPECT_EQ(Count(kMainDestroyed), 0);
    EXPECT_EQ(layer.Run(), 0);
    std::vector<std::string> expected = {kMainCreated, kMainDestroyed, "ExitRoutine"};
    EXPECT_EQ(events, expected);
    EXPECT_LT(At("hide Main"), At("destroy Main")) << "off the screen before it is destroyed";
}

TEST_F(FormLayerTest, EndProgramRunsTheExitRoutineOnceAndNeverTakesTheQueuedUnload) {
    layer.LoadWindow(mainForm);
    int exitRoutines = 0;
    layer.SetExitRoutine([&] {
        ++exitRoutines;
        platform.log.push_back("exit routine");
    });
    layer.UnloadWindow(mainForm);
    try {
        layer.EndProgram(0);
        FAIL() << "EndProgram returned";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(exitRoutines, 1);
    EXPECT_EQ(Count(kMainDestroyed), 0);
    // The routine removes the folders the engine's processes write to.
    ASSERT_GE(At("end engine processes"), 0);
    EXPECT_LT(At("end engine processes"), At("exit routine"));
}

TEST_F(FormLayerTest, CloseRequestIsSynchronousAndReenablesBeforeWillBeDestroyed) {
    layer.LoadWindow(mainForm);
    bool mainEnabledInWillBeDestroyed = false;
    recorder.action = [&](FormLayer& l, const std::string& what, const EventArgs&) {
        if (what == kDialogDestroyed) {
            mainEnabledInWillBeDestroyed = l.IsEnabled(mainForm);
            l.SetVisible(mainForm, true);
        }
        return Reply::Nothing;
    };
    platform.whenIdle = [&] {
        layer.UnloadWindow(dialogForm);  // queued, but the close box wins
        platform.Close(Dialog());
        EXPECT_FALSE(layer.IsLoaded(dialogForm)) << "closed at once, not through the queue";
    };
    layer.Exec(dialogForm);
    EXPECT_TRUE(mainEnabledInWillBeDestroyed);
    platform.RunPending();  // the stale unload does nothing
    EXPECT_EQ(Count(kDialogDestroyed), 1);
    EXPECT_TRUE(layer.IsLoaded(mainForm));
}

TEST_F(FormLayerTest, TheLastWindowClosingEndsTheMainLoopWithZero) {
    layer.LoadWindow(mainForm);
    platform.whenIdle = [&] { platform.Close(Main()); };
    EXPECT_EQ(layer.Run(), 0);
    EXPECT_EQ(Count(kMainDestroyed), 1);
}

TEST_F(FormLayerTest, UsingAControlOfAWindowNotLoadedIsFatalWithStatus255) {
    try {
        layer.Control(kNotes).GetText();
        FAIL() << "no fatal error";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.code, 255);
    }
    EXPECT_EQ(platform.fatalErrors.size(), 1u);
}

// A window loaded again is a new window: what was kept of the old one
// reaches nothing of the new.
TEST_F(FormLayerTest, AControlKeptFromAnUnloadedWindowIsFatalAfterTheWindowIsLoadedAgain) {
    layer.LoadWindow(mainForm);
    ASSERT_TRUE(layer.LoadWindow(dialogForm));
    EditRef notes = layer.Control(kNotes);
    layer.UnloadWindow(dialogForm);
    platform.RunPending();
    ASSERT_FALSE(layer.IsLoaded(dialogForm));
    ASSERT_TRUE(layer.LoadWindow(dialogForm));
    try {
        notes.SetText(Text("stale"));
        FAIL() << "no fatal error";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.code, 255);
    }
    EXPECT_EQ(layer.Control(kNotes).GetText(), Text(""));
}

// ---- keyboard ----

struct EscCase {
    const char* name;
    int modifiers;
    bool closes;
};

class EscapeKey : public FormLayerTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscapeKey, OnlyPlainEscClosesAnEscClosesWindow) {
    layer.LoadWindow(mainForm);
    platform.PressKey(Main(), vk::Escape, GetParam().modifiers);
    EXPECT_EQ(!layer.IsLoaded(mainForm), GetParam().closes);
    // Esc that does not close is an ordinary key for the focused field.
    EXPECT_EQ(Count(kFieldKey), GetParam().closes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, EscapeKey,
    ::testing::Values(EscCase{"plain", 0, true}, EscCase{"shift", modifier::Shift, false},
                      EscCase{"ctrl", modifier::Ctrl, false}, EscCase{"alt", modifier::Alt, false},
                      EscCase{"ctrl_shift", modifier::Ctrl | modifier::Shift, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormLayerTest, AltF4ClosesEvenAWindowWithoutEscCloses) {
    Form plain = MakeMain(recorder);
    plain.window.escCloses = false;
    layer.LoadWindow(plain);
    platform.PressKey(platform.WindowNamed(kMain), vk::F4, modifier::Ctrl | modifier::Alt);
    EXPECT_TRUE(layer.IsLoaded(plain)) << "only Alt+F4 itself";
    platform.PressKey(platform.WindowNamed(kMain), vk::F4, modifier::Alt);
    EXPECT_FALSE(layer.IsLoaded(plain));
    EXPECT_EQ(Count(kMainDestroyed), 1);
}

TEST_F(FormLayerTest, EscInAMultiLineEditStillClosesTheWindow) {
    layer.LoadWindow(mainForm);
    platform.whenIdle = [&] {
        platform.FocusControl(Ctl(Dialog(), "Notes"));
        platform.PressKey(Dialog(), vk::Escape);
    };
    layer.Exec(dialogForm);
    EXPECT_FALSE(layer.IsLoaded(dialogForm));
}

TEST_F(FormLayerTest, EscInAWindowWithoutEscClosesIsAnOrdinaryKey) {
    Form plain = MakeMain(recorder);
    plain.window.escCloses = false;
    layer.LoadWindow(plain);
    platform.PressKey(platform.WindowNamed(kMain), vk::Escape);
    EXPECT_TRUE(layer.IsLoaded(plain));
    EXPECT_EQ(Count(kFieldKey), 1);
}

struct KeyCase {
    const char* name;
    int virtualKey;
    int modifiers;
    int code;
};

class KeyPressedArguments : public FormLayerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPressedArguments, ReachTheFocusedControlsHandler) {
    layer.LoadWindow(mainForm);
    EventArgs seen;
    recorder.action = [&](FormLayer&, const std::string&, const EventArgs& a) {
        seen = a;
        return Reply::Nothing;
    };
    platform.PressKey(Main(), GetParam().virtualKey, GetParam().modifiers);
    ASSERT_EQ(Count(kFieldKey), 1);
    EXPECT_EQ(seen.keyCode, GetParam().code);
    EXPECT_EQ(seen.modifiers, GetParam().modifiers);
    EXPECT_EQ(platform.log.back(),
              std::string("key ") + std::to_string(GetParam().virtualKey) + " to control");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPressedArguments,
    ::testing::Values(KeyCase{"enter", 0x0D, 0, 13},
                      KeyCase{"ctrl_enter", 0x0D, modifier::Ctrl, 13},
                      KeyCase{"alt_shift_enter", 0x0D, modifier::Alt | modifier::Shift, 13},
                      KeyCase{"keypad_5", 0x65, 0, 0x35}, KeyCase{"keypad_0", 0x60, 0, 0x30},
                      KeyCase{"keypad_9", 0x69, 0, 0x39}, KeyCase{"keypad_minus", 0x6D, 0, 189},
                      KeyCase{"keypad_point", 0x6E, 0, 190}, KeyCase{"keypad_slash", 0x6F, 0, 191},
                      KeyCase{"keypad_plus_stays", 0x6B, 0, 0x6B},
                      KeyCase{"letter_a", 'A', modifier::Shift, 'A'},
                      KeyCase{"alt_f", 'F', modifier::Alt, 'F'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormLayerTest, EnterClicksTheDefaultButtonUnlessAMultiLineEditClaimsIt) {
    Form dialog = MakeDialog(recorder);
    std::get<PushButtonProps>(dialog.controls[1].props).isDefault = true;
    dialog.bindings.push_back({kOk, Event::Clicked, recorder.Record(kButtonClicked)});
    layer.LoadWindow(mainForm);
    platform.whenIdle = [&] {
        NativeWindow d = platform.WindowNamed(kDialog);
        platform.FocusControl(Ctl(d, "Notes"));
        platform.PressKey(d, vk::Return);  // a new line in the notes
        EXPECT_EQ(Count(kButtonClicked), 0);
        platform.focus = NativeControl::None;
        platform.PressKey(d, vk::Return);
        EXPECT_EQ(Count(kButtonClicked), 1);
        EXPECT_EQ(platform.log.back(), "key 13 consumed");
        platform.Close(d);
    };
    layer.Exec(dialog);
}

TEST_F(FormLayerTest, AKeyHandlerAnsweringFalseSwallowsTheKey) {
    layer.LoadWindow(mainForm);
    recorder.action = [](FormLayer&, const std::string&, const EventArgs&) { return Reply::False; };
    platform.PressKey(Main(), 'A');
    EXPECT_EQ(platform.log.back(), "key 65 consumed");
    recorder.action = [](FormLayer&, const std::string&, const EventArgs&) { return Reply::True; };
    platform.PressKey(Main(), 'B');
    EXPECT_EQ(platform.log.back(), "key 66 to control");
}

TEST_F(FormLayerTest, KeysForAFocusedBrowserViewGoToTheViewFirst) {
    layer.LoadWindow(mainForm);
    platform.FocusControl(Ctl(Main(), "View"));
    platform.PressKey(Main(), vk::Escape);
    EXPECT_TRUE(layer.IsLoaded(mainForm)) << "Esc belongs to the page in the view";
    EXPECT_EQ(platform.log.back(), "key 27 to control");
}

TEST_F(FormLayerTest, KeysABrowserViewLeavesAreHandledLikeAnyOther) {
    layer.LoadWindow(mainForm);
    NativeControl view = Ctl(Main(), "View");
    platform.FocusControl(view);
    platform.PressKey(Main(), vk::Escape, 0, true);
    EXPECT_EQ(platform.log.back(), "key 27 consumed");
    EXPECT_FALSE(layer.IsLoaded(mainForm)) << "Esc the page did not take closes the window";
}

TEST_F(FormLayerTest, TabAndShiftTabMoveAmongVisibleTabStops) {
    layer.LoadWindow(mainForm);
    ASSERT_EQ(platform.focus, Ctl(Main(), "Field"));
    platform.PressKey(Main(), vk::Tab);  // wraps; the hidden view is skipped
    EXPECT_EQ(platform.focus, Ctl(Main(), "First"));
    platform.PressKey(Main(), vk::Tab);  // Hidden and NoStop are skipped
    EXPECT_EQ(platform.focus, Ctl(Main(), "Field"));
    platform.PressKey(Main(), vk::Tab, modifier::Shift);
    EXPECT_EQ(platform.focus, Ctl(Main(), "First"));
    platform.PressKey(Main(), vk::Tab, modifier::Shift);
    EXPECT_EQ(platform.focus, Ctl(Main(), "Field"));
    // Once a shown view has the focus, Tab is the page's.
    layer.Control(kView).SetVisible(true);
    platform.FocusControl(Ctl(Main(), "View"));
    platform.PressKey(Main(), vk::Tab);
    EXPECT_EQ(platform.focus, Ctl(Main(), "View"));
    EXPECT_EQ(Count(kFieldKey), 0) << "Tab never reaches KeyPressed";
}

// ---- mouse ----

TEST_F(FormLayerTest, APressOnTheBodyMovesTheWindowButAPressOnALabelDoesNot) {
    layer.LoadWindow(mainForm);
    platform.PressOn(Main(), NativeControl::None, 500, 300);
    EXPECT_EQ(platform.log.back(), "drag Main");
    platform.log.clear();
    EventArgs seen;
    recorder.action = [&](FormLayer&, const std::string&, const EventArgs& a) {
        seen = a;
        return Reply::Nothing;
    };
    EXPECT_EQ(
        platform.PressOn(Main(), Ctl(Main(), "Label"), 3, 4, modifier::Ctrl | modifier::Shift),
        PressRoute::Consumed)
        << "a label ends the press, so the window under it never moves";
    EXPECT_TRUE(platform.log.empty()) << "no drag from a label";
    EXPECT_EQ(Count(kLabelPress), 1);
    EXPECT_EQ(seen.x, 3);
    EXPECT_EQ(seen.y, 4);
    EXPECT_EQ(seen.modifiers, 3);
}

TEST_F(FormLayerTest, PressCoordinatesAreUnsigned16BitValues) {
    layer.LoadWindow(mainForm);
    EventArgs seen;
    recorder.action = [&](FormLayer&, const std::string&, const EventArgs& a) {
        seen = a;
        return Reply::Nothing;
    };
    platform.PressOn(Main(), Ctl(Main(), "Label"), -1, 70000);
    EXPECT_EQ(seen.x, 65535);
    EXPECT_EQ(seen.y, 70000 - 65536);
}

TEST_F(FormLayerTest, DoubleClicksSecondPressRaisesNothingAndStartsNoDrag) {
    layer.LoadWindow(mainForm);
    platform.log.clear();
    platform.PressOn(Main(), Ctl(Main(), "Label"), 1, 1, 0, true);
    platform.PressOn(Main(), NativeControl::None, 1, 1, 0, true);
    EXPECT_EQ(Count(kLabelPress), 0);
    EXPECT_TRUE(platform.log.empty());
}

TEST_F(FormLayerTest, APressHandlerAnsweringFalseSwallowsThePress) {
    layer.LoadWindow(mainForm);
    EXPECT_EQ(platform.PressOn(Main(), Ctl(Main(), "Field"), 1, 1), PressRoute::ToControl);
    recorder.action = [](FormLayer&, const std::string&, const EventArgs&) { return Reply::False; };
    EXPECT_EQ(platform.PressOn(Main(), Ctl(Main(), "Field"), 1, 1), PressRoute::Consumed);
    EXPECT_EQ(Count(kFieldPress), 2);
}

TEST_F(FormLayerTest, ASecondPressReachesTheFieldButNotALabelOrTheWindow) {
    layer.LoadWindow(mainForm);
    platform.log.clear();
    EXPECT_EQ(platform.PressOn(Main(), Ctl(Main(), "Field"), 1, 1, 0, true), PressRoute::ToControl);
    EXPECT_EQ(platform.PressOn(Main(), Ctl(Main(), "Label"), 1, 1, 0, true), PressRoute::Consumed);
    EXPECT_EQ(platform.PressOn(Main(), NativeControl::None, 1, 1, 0, true), PressRoute::Consumed);
    EXPECT_EQ(Count(kFieldPress) + Count(kLabelPress), 0);
    EXPECT_TRUE(platform.log.empty()) << "no drag from a double-click";
}

// An image button's press raises the window's left-press event first; a
// handler answering false keeps the button from pressing and clicking.
TEST_F(FormLayerTest, AnImageButtonPressRaisesLeftMousePressedBeforeItPresses) {
    layer.LoadWindow(mainForm);
    events.clear();
    NativeControl button = Ctl(Main(), "Button");
    recorder.action = [&](FormLayer&, const std::string& what, const EventArgs& a) {
        if (what == kButtonPress) {
            EXPECT_EQ(platform.ControlOf(button).picture, Artwork::CloseHover) << "not pressed yet";
            EXPECT_EQ(a.x, 7);
            EXPECT_EQ(a.modifiers, modifier::Shift);
        }
        return Reply::Nothing;
    };
    platform.Pointer(button, PA::Enter, true);
    platform.Pointer(button, PA::Press, true, 7, 8, modifier::Shift);
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::ClosePressed);
    platform.Pointer(button, PA::Release, true);
    std::vector<std::string> expected = {kButtonPress, kButtonClicked};
    EXPECT_EQ(events, expected);

    events.clear();
    recorder.action = [](FormLayer&, const std::string&, const EventArgs&) { return Reply::False; };
    platform.Pointer(button, PA::Press, true);
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::CloseHover) << "the press was swallowed";
    platform.Pointer(button, PA::Release, true);
    expected = {kButtonPress};
    EXPECT_EQ(events, expected) << "no click without the press";
}

TEST_F(FormLayerTest, AnImageButtonWhosePressUnloadsItsWindowDoesNothingMore) {
    layer.LoadWindow(mainForm);
    NativeControl button = Ctl(Main(), "Button");
    const NativeWindow main = Main();
    recorder.action = [&](FormLayer&, const std::string& what, const EventArgs&) {
        if (what == kButtonPress) platform.Close(main);  // gone at once
        return Reply::Nothing;
    };
    platform.ClickImageButton(button);
    EXPECT_FALSE(layer.IsLoaded(mainForm));
    EXPECT_EQ(Count(kButtonClicked), 0) << "an unloaded window's button clicks no more";
}

// ---- browser views ----

// AddressIs reads the view afresh and answers as Address() == address would,
// for plain and for non-ASCII addresses alike.
TEST_F(FormLayerTest, AddressIsAnswersAsComparingTheAddressWould) {
    layer.LoadWindow(mainForm);
    WebViewRef view = layer.Control(kView);
    const std::string chinese = "https://m.test/search?q=\xE4\xB8\xAD\xE6\x96\x87";
    const std::string longAddress = "https://m.test/#" + std::string(1 << 20, 'x');
    for (const std::string& at : {std::string("https://m.test/"), chinese, longAddress}) {
        view.SetAddress(FromUtf8(at));
        for (const std::string& asked :
             {std::string("https://m.test/"), chinese, longAddress, std::string()}) {
            const std::size_t reads = platform.addressReads;
            EXPECT_EQ(view.AddressIs(FromUtf8(asked)), view.Address() == FromUtf8(asked))
                << at.substr(0, 40) << " vs " << asked.substr(0, 40);
            EXPECT_EQ(platform.addressReads - reads, 2u) << "one fresh read each";
        }
    }
}

// ---- focus and activation ----

TEST_F(FormLayerTest, FocusIsRememberedOnDeactivationAndRestored) {
    layer.LoadWindow(mainForm);
    platform.FocusControl(Ctl(Main(), "First"));
    layer.SetVisible(mainForm, false);
    platform.focus = NativeControl::None;
    layer.SetVisible(mainForm, true);
    EXPECT_EQ(platform.focus, Ctl(Main(), "First"));
}

TEST_F(FormLayerTest, ActivatingADisabledWindowActivatesTheModalWindow) {
    layer.LoadWindow(mainForm);
    platform.whenIdle = [&] {
        platform.log.clear();
        platform.ActivateFromTaskbar(Main());
        EXPECT_EQ(platform.log, std::vector<std::string>{"activate Dialog"});
        platform.Close(Dialog());
    };
    layer.Exec(dialogForm);
}

TEST_F(FormLayerTest, ShowMessageDisablesEveryWindowAndRestoresThem) {
    layer.LoadWindow(mainForm);
    bool enabledDuring = true;
    platform.whileMessageShown = [&] { enabledDuring = platform.WindowOf(Main()).enabled; };
    layer.ShowMessage(Text("\xC4\xFA\xBA\xC3"), Text("cap"));
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(platform.WindowOf(Main()).enabled);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].first, "您好") << "handed over as UTF-8";
}

// ---- timer ----

TEST_F(FormLayerTest, TimerPeriodRules) {
    layer.LoadWindow(mainForm);
    TimerRef timer = layer.Control(kTimer);
    NativeControl native = Ctl(Main(), "Timer");
    platform.log.clear();

    timer.SetPeriod(-5);
    EXPECT_EQ(timer.Period(), 0);
    EXPECT_TRUE(platform.log.empty()) << "negative stores 0, which it already had";

    timer.SetPeriod(1);
    EXPECT_EQ(timer.Period(), 1);
    EXPECT_EQ(platform.ControlOf(native).timerPeriod, 10) << "under 10 ms becomes 10 ms";

    platform.log.clear();
    timer.SetPeriod(1);
    EXPECT_TRUE(platform.log.empty()) << "the same period keeps the running rhythm";

    timer.SetPeriod(250);
    std::vector<std::string> restarted = {"stop timer Timer", "start timer Timer 250"};
    EXPECT_EQ(platform.log, restarted);

    platform.Tick(native);
    EXPECT_EQ(Count(kTimerTick), 1);
    timer.SetPeriod(0);
    EXPECT_EQ(platform.ControlOf(native).timerPeriod, 0);
    platform.Tick(native);  // a tick already on its way when the timer stopped
    EXPECT_EQ(Count(kTimerTick), 1);
}

TEST_F(FormLayerTest, WritingVisibleToATimerDrawsNothing) {
    layer.LoadWindow(mainForm);
    platform.log.clear();
    layer.Control(kTimer).SetVisible(true);
    EXPECT_TRUE(platform.log.empty());
}

// ---- image buttons ----

struct PointerStep {
    PointerAction action;
    bool over;
    ButtonPicture picture;
    bool clicks;
};

struct ButtonCase {
    const char* name;
    std::vector<PointerStep> steps;
};

class ImageButtonSequence : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ImageButtonSequence, ShowsItsPicturesAndClicksOnReleaseOverIt) {
    ImageButtonState button;
    int i = 0;
    for (const PointerStep& s : GetParam().steps) {
        EXPECT_EQ(button.Handle({s.action, s.over}), s.clicks) << "step " << i;
        EXPECT_EQ(button.Picture(), s.picture) << "step " << i;
        ++i;
    }
}

using BP = ButtonPicture;
INSTANTIATE_TEST_SUITE_P(Pointer, ImageButtonSequence,
                         ::testing::Values(ButtonCase{"click",
                                                      {{PA::Enter, true, BP::Hover, false},
                                                       {PA::Press, true, BP::Pressed, false},
                                                       {PA::Release, true, BP::Hover, true},
                                                       {PA::Leave, false, BP::Normal, false}}},
                                           ButtonCase{"released_outside",
                                                      {{PA::Enter, true, BP::Hover, false},
                                                       {PA::Press, true, BP::Pressed, false},
                                                       {PA::Motion, false, BP::Normal, false},
                                                       {PA::Release, false, BP::Normal, false}}},
                                           ButtonCase{"dragged_out_and_back",
                                                      {{PA::Press, true, BP::Pressed, false},
                                                       {PA::Leave, false, BP::Normal, false},
                                                       {PA::Enter, true, BP::Pressed, false},
                                                       {PA::Release, true, BP::Hover, true}}},
                                           ButtonCase{"double_click",
                                                      {{PA::Press, true, BP::Pressed, false},
                                                       {PA::Release, true, BP::Hover, true},
                                                       {PA::DoublePress, true, BP::Hover, false},
                                                       {PA::Release, true, BP::Hover, true}}},
                                           ButtonCase{"hover_only",
                                                      {{PA::Enter, true, BP::Hover, false},
                                                       {PA::Release, true, BP::Hover, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormLayerTest, ImageButtonClickRaisesClickedAndShowsPictures) {
    layer.LoadWindow(mainForm);
    NativeControl button = Ctl(Main(), "Button");
    platform.Pointer(button, PA::Enter, true);
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::CloseHover);
    platform.Pointer(button, PA::Press, true);
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::ClosePressed);
    platform.Pointer(button, PA::Release, true);
    EXPECT_EQ(Count(kButtonClicked), 1);
    platform.Pointer(button, PA::Leave, false);
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::CloseNormal);
}

// ---- screen readers ----

constexpr char kLinkPress[] = "Link.LeftMousePressed";
constexpr char kBackClicked[] = "Back.Clicked";
constexpr char kOkClicked[] = "Ok.Clicked";

constexpr WindowName kReadable{"Readable"};
namespace readable {
constexpr ImageButtonKey kBack{kReadable, "Back"};
constexpr LabelKey kPlain{kReadable, "Plain"};
constexpr LabelKey kPressable{kReadable, "Pressable"};
constexpr LabelKey kLink{kReadable, "Link"};
constexpr LabelKey kDashes{kReadable, "Dashes"};
constexpr EditKey kField{kReadable, "Field"};
constexpr RichTextKey kNotes{kReadable, "Notes"};
constexpr PushButtonKey kOk{kReadable, "Ok"};
constexpr PictureKey kIcon{kReadable, "Icon"};
constexpr WebViewKey kView{kReadable, "View"};
constexpr TimerKey kClock{kReadable, "Clock"};
}  // namespace readable

// One control of each kind, as the program's forms write them.
Form MakeReadable(Recorder& r) {
    Form f;
    f.window.name = kReadable;
    f.window.width = 400;
    f.window.height = 300;
    auto label = [](LabelKey key, std::string text, bool link = false) {
        return Label(key, {0, 0, 50, 16}, std::move(text), kBlack, {}, link);
    };
    using namespace readable;
    f.controls = {
        ImageButton(kBack, {0, 0, 29, 26},
                    {Artwork::BackNormal, Artwork::BackHover, Artwork::BackPressed}, "后退"),
        label(kPlain, "版本：1.0"),
        label(kPressable, "关于"),
        label(kLink, "软件官网", true),
        label(kDashes, "-----"),
        Control(readable::kField,
                {.at = {0, 0, 100, 20}, .tabStop = true, .accessibleName = "搜索关键词"}),
        Control(readable::kNotes,
                {.at = {0, 0, 100, 60}, .tabStop = true, .accessibleName = "软件介绍"}),
        Control(readable::kOk, {.at = {0, 0, 80, 24}, .tabStop = true, .props = {"不了，谢谢！"}}),
        Control(kIcon,
                {.at = {0, 0, 32, 32}, .props = {Artwork::BlueG32}, .accessibleName = "图标"}),
        Control(readable::kView, {.at = {0, 0, 48, 48},
                                  .visible = false,
                                  .tabStop = true,
                                  .accessibleName = "搜索结果"}),
        Control(kClock, {.at = {0, 0, 16, 16}, .visible = false, .props = {0}}),
    };
    f.controls[4].accessibleName = "分隔线";
    f.bindings = {
        {kPressable, Event::LeftMousePressed, r.Record(kLabelPress)},
        {kLink, Event::LeftMousePressed, r.Record(kLinkPress)},
        {kBack, Event::Clicked, r.Record(kBackClicked)},
    };
    return f;
}

struct ReadCase {
    const char* control;
    Accessible expected;
};

class ScreenReaderView : public FormLayerTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ScreenReaderView, EachControlHasItsRoleNameAndClick) {
    layer.LoadWindow(readableForm);
    const NativeWindow w = platform.WindowNamed(kReadable);
    EXPECT_EQ(platform.ControlOf(Ctl(w, GetParam().control)).accessible, GetParam().expected);
}

using AR = AccessibleRole;
INSTANTIATE_TEST_SUITE_P(Kinds, ScreenReaderView,
                         ::testing::Values(ReadCase{"Back", {AR::PushButton, "后退", true}},
                                           ReadCase{"Plain", {AR::Label, "版本：1.0", false}},
                                           ReadCase{"Pressable", {AR::PushButton, "关于", true}},
                                           ReadCase{"Link", {AR::Link, "软件官网", true}},
                                           ReadCase{"Dashes", {AR::Label, "分隔线", false}},
                                           ReadCase{"Field", {AR::Text, "搜索关键词", false}},
                                           ReadCase{"Notes", {AR::Text, "软件介绍", false}},
                                           ReadCase{"Ok",
                                                    {AR::PushButton, "不了，谢谢！",
                                                     false}},  // the toolkit's own click
                                           ReadCase{"Icon", {AR::Image, "图标", false}},
                                           ReadCase{"View", {AR::Document, "搜索结果", false}},
                                           ReadCase{"Clock", {AR::None, "", false}}),
                         [](const auto& info) { return std::string(info.param.control); });

TEST_F(FormLayerTest, ALabelIsReadAsItShowsUnlessItHasANameOfItsOwn) {
    layer.LoadWindow(readableForm);
    const NativeWindow w = platform.WindowNamed(kReadable);
    layer.Control(readable::kPlain).SetText(Text("2.0"));
    layer.Control(readable::kDashes).SetText(Text("---"));
    layer.Control(readable::kField).SetText(Text("abc"));
    EXPECT_EQ(platform.ControlOf(Ctl(w, "Plain")).accessible.name, "2.0");
    EXPECT_EQ(platform.ControlOf(Ctl(w, "Dashes")).accessible.name, "分隔线");
    EXPECT_EQ(platform.ControlOf(Ctl(w, "Field")).accessible.name, "搜索关键词")
        << "a field's text is its value, not its name";
}

// A screen reader's click raises what a left click raises, in the same
// order, and moves neither the focus nor a picture.
TEST_F(FormLayerTest, AScreenReadersClickOnAnImageButtonPressesThenClicks) {
    layer.LoadWindow(mainForm);
    NativeControl button = Ctl(Main(), "Button");
    const NativeControl focus = platform.focus;
    events.clear();
    std::vector<EventArgs> args;
    recorder.action = [&](FormLayer&, const std::string&, const EventArgs& a) {
        args.push_back(a);
        return Reply::Nothing;
    };
    platform.Activate(button);
    const std::vector<std::string> expected = {kButtonPress, kButtonClicked};
    EXPECT_EQ(events, expected);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0].x, 0);
    EXPECT_EQ(args[0].y, 0);
    EXPECT_EQ(args[0].modifiers, 0);
    EXPECT_EQ(platform.focus, focus) << "an image button never takes the focus";
    EXPECT_EQ(platform.ControlOf(button).picture, Artwork::CloseNormal);

    events.clear();
    recorder.action = [](FormLayer&, const std::string&, const EventArgs&) { return Reply::False; };
    platform.Activate(button);
    EXPECT_EQ(events, std::vector<std::string>{kButtonPress}) << "a swallowed press clicks nothing";
}

TEST_F(FormLayerTest, AScreenReadersClickOnALabelIsAPressAtItsCorner) {
    layer.LoadWindow(mainForm);
    const NativeControl focus = platform.focus;
    events.clear();
    EventArgs seen{.keyCode = -1, .x = -1, .y = -1, .modifiers = -1};
    recorder.action = [&](FormLayer&, const std::string&, const EventArgs& a) {
        seen = a;
        return Reply::Nothing;
    };
    platform.Activate(Ctl(Main(), "Label"));
    EXPECT_EQ(events, std::vector<std::string>{kLabelPress});
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
    EXPECT_EQ(seen.modifiers, 0);
    EXPECT_EQ(platform.focus, focus) << "a label never takes the focus";
    EXPECT_EQ(At("drag Main"), -1) << "nor does it move the window";
}

TEST_F(FormLayerTest, AScreenReadersClickReachesNothingAClickCouldNotReach) {
    layer.LoadWindow(mainForm);
    NativeControl button = Ctl(Main(), "Button");
    events.clear();
    layer.Control(kButton).SetVisible(false);
    platform.Activate(button);
    EXPECT_TRUE(events.empty()) << "a hidden button";
    layer.Control(kButton).SetVisible(true);

    platform.whenIdle = [&] {
        platform.Activate(button);  // MainWindow is disabled under the dialog
        platform.Activate(Ctl(Main(), "Label"));
        platform.Close(Dialog());
    };
    layer.Exec(dialogForm);
    EXPECT_EQ(events, (std::vector<std::string>{kDialogCreated, kDialogDestroyed}));

    events.clear();
    platform.Activate(button);
    EXPECT_EQ(events, (std::vector<std::string>{kButtonPress, kButtonClicked})) << "enabled again";
}

TEST_F(FormLayerTest, AScreenReadersClickOnAPushButtonClicksIt) {
    platform.whenIdle = [&] {
        events.clear();
        recorder.action = [&](FormLayer&, const std::string&, const EventArgs&) {
            return Reply::Nothing;
        };
        platform.Activate(Ctl(Dialog(), "Ok"));
        platform.Close(Dialog());
    };
    // The dialog binds nothing to its button: bind through a form of our own.
    Form dialog = dialogForm;
    dialog.bindings.push_back({kOk, Event::Clicked, recorder.Record(kOkClicked)});
    layer.Exec(dialog);
    EXPECT_EQ(Count(kOkClicked), 1);
}

// ---- the window's own keys ----

constexpr char kAltLeft[] = "Alt+Left";

Form WithAltLeft(Recorder& r) {
    Form f = MakeMain(r);
    f.keys = {{vk::Left, modifier::Alt, r.Record(kAltLeft)}};
    return f;
}

struct WindowKeyCase {
    const char* name;
    const char* focus;  // a control of the window
    int modifiers;
    bool leftByBrowser;
    bool runs;
};

class WindowKeys : public FormLayerTest, public ::testing::WithParamInterface<WindowKeyCase> {};

TEST_P(WindowKeys, RunWhereverTheFocusIsOnceABrowserViewLeftThem) {
    const WindowKeyCase& c = GetParam();
    layer.LoadWindow(mainWithKeys);
    platform.FocusControl(Ctl(Main(), c.focus));
    events.clear();
    platform.PressKey(Main(), vk::Left, c.modifiers, c.leftByBrowser);
    EXPECT_EQ(Count(kAltLeft), c.runs ? 1 : 0);
    EXPECT_EQ(platform.log.back(), std::string("key 37 ") + (c.runs ? "consumed" : "to control"));
    if (c.runs) {
        EXPECT_EQ(Count(kFieldKey), 0) << "the field does not see the window's key";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Focus, WindowKeys,
    ::testing::Values(
        WindowKeyCase{"field", "Field", modifier::Alt, false, true},
        WindowKeyCase{"other_field", "First", modifier::Alt, false, true},
        WindowKeyCase{"view_left_it", "View", modifier::Alt, true, true},
        WindowKeyCase{"view_has_it_first", "View", modifier::Alt, false, false},
        WindowKeyCase{"plain_left", "Field", 0, false, false},
        WindowKeyCase{"ctrl_alt_left", "Field", modifier::Ctrl | modifier::Alt, false, false},
        WindowKeyCase{"shift_alt_left", "Field", modifier::Shift | modifier::Alt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the browser hand-off ----

TEST_F(FormLayerTest, AHandOffThatWorksShowsNothing) {
    layer.LoadWindow(mainForm);
    layer.OpenUrl(Text("http://site.test/a"));
    EXPECT_EQ(platform.log.back(), "open http://site.test/a");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(FormLayerTest, AFailedHandOffGivesTheAddressToCopyAndReturnsWhenTheBoxIsClosed) {
    layer.LoadWindow(mainForm);
    platform.browserOpens = false;
    bool enabledDuring = true;
    platform.whileMessageShown = [&] { enabledDuring = platform.WindowOf(Main()).enabled; };
    layer.OpenUrl(Text("http://site.test/cn/cp/qvnr.html?gywm"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    const MessageBox& box = platform.boxes[0];
    EXPECT_EQ(box.kind, MessageKind::Plain);
    EXPECT_EQ(box.caption, "无法打开网页");
    EXPECT_NE(box.text.find("无法在浏览器中打开网页"), std::string::npos) << box.text;
    EXPECT_EQ(box.copyable, "http://site.test/cn/cp/qvnr.html?gywm");
    EXPECT_FALSE(enabledDuring) << "the box is task-modal";
    EXPECT_TRUE(platform.WindowOf(Main()).enabled);
    const int opened = At("open http://site.test/cn/cp/qvnr.html?gywm");
    const int shown = At("message 无法打开网页");
    EXPECT_TRUE(opened >= 0 && shown > opened);
    EXPECT_EQ(platform.log.back(), "enable Main") << "OpenUrl returns once the box is closed";
}

// A view's context menu hands its address over the same way, in UTF-8 as the
// engine gives it, and a failure shows the same box.
TEST_F(FormLayerTest, AnAddressFromAViewsMenuIsHandedOffAsTheAboutLinkIs) {
    layer.LoadWindow(mainForm);
    platform.OpenInBrowserFromMenu("https://mirror.test/search?q=世界");
    EXPECT_EQ(platform.log.back(), "open https://mirror.test/search?q=世界");
    EXPECT_TRUE(platform.boxes.empty());

    platform.browserOpens = false;
    platform.OpenInBrowserFromMenu("https://mirror.test/webhp?hl=en");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "无法打开网页");
    EXPECT_EQ(platform.boxes[0].copyable, "https://mirror.test/webhp?hl=en");
    EXPECT_TRUE(platform.WindowOf(Main()).enabled) << "enabled again once the box is closed";
}

}  // namespace
}  // namespace qinvara::forms
