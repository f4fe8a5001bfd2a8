// The search page of the real MainWindow, loaded by the form layer on the
// headless platform: the search, the result view and the home-page watch.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ProgramWindows.h"
#include "forms/FormLayer.h"
#include "forms/headless/HeadlessPlatform.h"
#include "hosts/Hosts.h"
#include "keys/KeyCodes.h"
#include "search/OutsideSearch.h"
#include "text/CodePage.h"

namespace qinvara {
namespace {

using forms::HeadlessPlatform;
using forms::NativeControl;
using forms::NativeWindow;

// MainWindow's start asks the update server through HttpFetch. A proxy on a
// loopback port that is bound but never listens refuses at once, so the
// start neither waits on name resolution nor reaches any network.
class RefusingProxy {
  public:
    // The address is zeroed, so port 0 lets the kernel pick a free loopback port, and getsockname
    // reads back which port it chose. The socket is bound but never listens, so a connection to
    // that port is refused at once. no_proxy and NO_PROXY are removed so that no host is exempted
    // from going through it.
    RefusingProxy() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        // If creating, binding or reading the port fails, the environment is left untouched and no
        // proxy is set. A socket that was created is still closed by the destructor.
        if (socket_ < 0 || ::bind(socket_, raw, length) != 0 ||
            ::getsockname(socket_, raw, &length) != 0) {
            return;
        }
        // sin_port is in network byte order, hence ntohs before the port is turned into text.
        const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        ::setenv("http_proxy", proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
    }
    ~RefusingProxy() {
        // A failed ::socket leaves socket_ negative, and only a real descriptor is closed.
        if (socket_ >= 0) ::close(socket_);
    }
    // Copying is deleted so that exactly one object owns and closes the descriptor.
    RefusingProxy(const RefusingProxy&) = delete;
    RefusingProxy& operator=(const RefusingProxy&) = delete;

  private:
    int socket_;
};

// A function-local static is built on the first call only and lives until the program exits. The
// environment stays set, and the port stays bound, for every test in the binary.
void KeepUpdateCheckLocal() { static RefusingProxy proxy; }

// Addresses as the view reports them (UTF-8); "%M" stands for the mirror.
std::string Mirror(std::string pattern) {
    // The search restarts from the front after each replacement, so every "%M" in the pattern is
    // replaced.
    for (std::size_t at = pattern.find("%M"); at != std::string::npos; at = pattern.find("%M")) {
        pattern.replace(at, 2, MirrorHost);
    }
    return pattern;
}

std::string ResultsOf(const std::string& query) {
    // The query is appended raw after "q=", with no escaping. ResultsOf("abc") is the mirror's
    // results address ending in "q=abc=?" followed by SiteHost.
    return Mirror("https://%M/webhp?hl=zh-CN#hl=zh-CN&q=") + query + "=?" + SiteHost;
}

// These two strings are compared as a (text, caption) pair against platform.messages.
const std::string kEmptyMessage = "没有输入搜索关键词，请重新输入。";
const std::string kEmptyCaption = "输入错误";

class MainWindowFixture : public ::testing::Test {
  public:
    // This runs once per suite, before any test's fixture is built, so the proxy is in place
    // before the first MainWindow starts.
    static void SetUpTestSuite() { KeepUpdateCheckLocal(); }

    void SetUp() override {
        // Loading the form creates its native window and controls on the headless platform. The
        // controls can only be looked up by name after this, and an ASSERT here stops the test
        // before any lookup.
        ASSERT_TRUE(layer.LoadWindow(mainWindow.Form()));
        window = platform.WindowNamed(kMainWindow);
        ASSERT_NE(window, NativeWindow::None);
        box = Ctl("SearchBox");
        view = Ctl("ResultView");
        timer = Ctl("HomeWatchTimer");
    }

    NativeControl Ctl(const char* name) const { return platform.ControlNamed(window, name); }
    const HeadlessPlatform::ControlRecord& View() const { return platform.ControlOf(view); }
    bool ViewShown() const { return View().visible; }
    // What the view shows, read without counting as the program's read.
    std::string ViewAddress() const {
        // historyAt counts from 1: 0 means nothing was loaded, otherwise history[historyAt − 1] is
        // the current entry. Reading the record directly leaves platform.addressReads unchanged,
        // which the home-page watch tests count.
        return View().historyAt == 0 ? std::string() : View().history[View().historyAt - 1];
    }
    int TimerPeriod() const { return platform.ControlOf(timer).timerPeriod; }
    std::string BoxText() const { return platform.ControlOf(box).text; }

    // What the user does.
    void Type(const std::string& utf8) { platform.controls.at(box).text = utf8; }
    void PressEnter(int modifiers = 0) { platform.PressKey(window, vk::Return, modifiers); }
    void Click(const char* button) { platform.ClickImageButton(Ctl(button)); }
    void Search(const std::string& utf8) {
        Type(utf8);
        PressEnter();
    }
    // Tick fires the timer's event by hand, whatever period the timer holds. This lets tests
    // deliver a tick even after the timer was stopped.
    void Tick() { platform.Tick(timer); }
    // The page in the view moves on by itself (a link, a redirect).
    void PageGoesTo(const std::string& utf8) { platform.PageGoesTo(view, utf8); }
    // The load the program asked for arrives: the engine reports it itself.
    void Commit() { platform.CommitLoad(view); }

    // The log without the platform's own notes on keys.
    std::vector<std::string> LayerLog() const {
        // rfind with position 0 is a starts-with test: entries beginning with "key " are dropped.
        std::vector<std::string> entries;
        for (const std::string& e : platform.log) {
            if (e.rfind("key ", 0) != 0) entries.push_back(e);
        }
        return entries;
    }
    int Logged(const std::string& entry) const {
        // Counts entries that equal the string exactly, so a repeated step is seen as repeated.
        return static_cast<int>(std::count(platform.log.begin(), platform.log.end(), entry));
    }
    // Entries that touch the result view or the timer.
    std::vector<std::string> ViewAndTimerLog() const {
        std::vector<std::string> entries;
        for (const std::string& e : platform.log) {
            // This is a substring match: any entry naming either control is kept, whatever the
            // verb.
            if (e.find("ResultView") != std::string::npos ||
                e.find("HomeWatchTimer") != std::string::npos) {
                entries.push_back(e);
            }
        }
        return entries;
    }

    // Members are built in declaration order, so platform already exists when layer is built from
    // it in its initializer.
    MainWindow mainWindow;
    HeadlessPlatform platform;
    forms::FormLayer layer{platform};
    NativeWindow window = NativeWindow::None;
    // These stay value-initialized until SetUp looks them up by name.
    NativeControl box{}, view{}, timer{};
};

// ---- start ----

TEST_F(MainWindowFixture, StartsOnTheSearchPageWithTheFocusInSearchBox) {
    EXPECT_EQ(platform.focus, box);
    EXPECT_FALSE(ViewShown());
    // At creation the view is hidden at 128,168 and 48 wide and 48 high. These are the starting
    // points of the moves RunSearch logs.
    EXPECT_EQ(View().left, 128);
    EXPECT_EQ(View().top, 168);
    EXPECT_EQ(View().width, 48);
    EXPECT_EQ(View().height, 48);
    EXPECT_TRUE(View().history.empty()) << "the view is sent nowhere at creation";
    // A period of 0 means the timer is not running.
    EXPECT_EQ(TimerPeriod(), 0);
    EXPECT_TRUE(platform.messages.empty());
}

// ---- the eight steps ----

struct Trigger {
    const char* name;
    void (*run)(MainWindowFixture&);
    // byKey tells whether the trigger was a key press. Only then must the Enter key appear in the
    // log as passed on to the control.
    bool byKey;
};

// gtest calls PrintTo to show a parameter in failure output, so only the trigger's name is
// printed.
void PrintTo(const Trigger& t, std::ostream* os) { *os << t.name; }

class SearchTriggers : public MainWindowFixture, public ::testing::WithParamInterface<Trigger> {};

TEST_P(SearchTriggers, RunSearchInItsStepsAndOrder) {
    // The double space checks that every space is removed, not just runs collapsed: "a b  c"
    // becomes "abc".
    Type("a b  c");
    // The log is cleared after typing, so it holds only what the trigger caused.
    platform.log.clear();
    GetParam().run(*this);
    // Traced from the start place 128,168 48x48: left becomes 1 (1,168), then top becomes 29
    // (1,29), then height becomes 570 (48x570), then width becomes 998 (998x570). The steps run in
    // this exact order, and the view is shown and loaded before it is moved.
    const std::vector<std::string> expected = {
        "text SearchBox abc",
        "find ResultView close",
        "show control ResultView",
        "load ResultView " + ResultsOf("abc"),
        "start timer HomeWatchTimer 10",
        // left, top, height, width: each step moves from the last place.
        "move control ResultView 1,168",
        "move control ResultView 1,29",
        "resize control ResultView 48x570",
        "resize control ResultView 998x570",
    };
    EXPECT_EQ(LayerLog(), expected);
    EXPECT_EQ(BoxText(), "abc");
    EXPECT_TRUE(platform.messages.empty());
    // Enter is not swallowed: after the search it goes on to the field.
    EXPECT_EQ(Logged("key 13 to control"), GetParam().byKey ? 1 : 0);
    EXPECT_EQ(Logged("key 13 consumed"), 0);
}

// Key input as the GTK platform gives it: toolkit key values translated.
int FromKeysym(unsigned keysym) { return VirtualKeyFromKeysym(keysym); }
// These are the GDK/X keysyms for Return and keypad Enter, which FromKeysym turns into virtual
// keys as the GTK platform would.
constexpr unsigned kReturn = 0xff0d, kKeypadEnter = 0xff8d;

// The lambdas below capture nothing, so they convert to the plain function pointer Trigger holds.
// They share this helper to press a key.
void Press(MainWindowFixture& f, int virtualKey, int modifiers) {
    f.platform.PressKey(f.window, virtualKey, modifiers);
}

// The name generator makes each case's name the test name, so a failure reads as, for example,
// "EnterAndClick/SearchTriggers.RunSearchInItsStepsAndOrder/keypad_enter".
INSTANTIATE_TEST_SUITE_P(
    EnterAndClick, SearchTriggers,
    ::testing::Values(
        Trigger{"enter", [](MainWindowFixture& f) { Press(f, FromKeysym(kReturn), 0); }, true},
        Trigger{"keypad_enter", [](MainWindowFixture& f) { Press(f, FromKeysym(kKeypadEnter), 0); },
                true},
        Trigger{"ctrl_enter", [](MainWindowFixture& f) { Press(f, vk::Return, modifier::Ctrl); },
                true},
        Trigger{"shift_enter", [](MainWindowFixture& f) { Press(f, vk::Return, modifier::Shift); },
                true},
        Trigger{"alt_enter", [](MainWindowFixture& f) { Press(f, vk::Return, modifier::Alt); },
                true},
        Trigger{"ctrl_shift_alt_keypad_enter",
                [](MainWindowFixture& f) { Press(f, FromKeysym(kKeypadEnter), 7); }, true},
        Trigger{"search_button", [](MainWindowFixture& f) { f.Click("SearchButton"); }, false}),
    [](const ::testing::TestParamInfo<Trigger>& info) { return std::string(info.param.name); });

struct OtherKey {
    const char* name;
    // A raw keysym, translated in the test, so each case goes through the same translation as real
    // GTK input.
    unsigned keysym;
    int modifiers;
};

void PrintTo(const OtherKey& k, std::ostream* os) { *os << k.name; }

class OtherKeys : public MainWindowFixture, public ::testing::WithParamInterface<OtherKey> {};

TEST_P(OtherKeys, DoNotSearch) {
    Type("a b");
    platform.log.clear();
    const int virtualKey = FromKeysym(GetParam().keysym);
    // A keysym the translation does not know yields 0. Pressing key 0 would prove nothing about
    // the key the case names.
    ASSERT_NE(virtualKey, 0) << "the key must be one the platform knows";
    platform.PressKey(window, virtualKey, GetParam().modifiers);
    // Cleaning happens only as part of a search, so the field keeps its space.
    EXPECT_EQ(BoxText(), "a b") << "the field is not cleaned";
    // No entry naming the view or the timer may appear: nothing is shown, loaded, moved or
    // started.
    EXPECT_TRUE(ViewAndTimerLog().empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(ViewShown());
}

// The keys include ones near Enter, such as keypad keys and Ctrl+M, as well as editing and
// function keys. None of them may start a search.
INSTANTIATE_TEST_SUITE_P(
    Keys, OtherKeys,
    ::testing::Values(OtherKey{"letter", 0x61, 0}, OtherKey{"space", 0x20, 0},
                      OtherKey{"backspace", 0xff08, 0}, OtherKey{"delete", 0xffff, 0},
                      OtherKey{"ctrl_m", 0x6d, modifier::Ctrl}, OtherKey{"keypad_5", 0xffb5, 0},
                      OtherKey{"keypad_minus", 0xffad, 0},
                      OtherKey{"shift_escape", 0xff1b, modifier::Shift}, OtherKey{"f5", 0xffc2, 0},
                      OtherKey{"home", 0xff50, 0}),
    [](const ::testing::TestParamInfo<OtherKey>& info) { return std::string(info.param.name); });

// ---- what a query becomes ----

struct QueryCase {
    const char* name;
    std::string typed;  // UTF-8, as a person types it
    std::string shown;  // SearchBox afterwards
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class Queries : public MainWindowFixture, public ::testing::WithParamInterface<QueryCase> {};

// The address carries the shown text exactly, unescaped, so &, #, %, + and ? appear raw after
// "q=". ASCII and ideographic spaces are dropped, a tab is kept, and a character outside the BMP
// survives.
TEST_P(Queries, AreCleanedShownAndSentUnescaped) {
    Search(GetParam().typed);
    EXPECT_EQ(BoxText(), GetParam().shown);
    // The cleaned text, not the typed one, is what the view is sent to.
    EXPECT_EQ(ViewAddress(), ResultsOf(GetParam().shown));
    EXPECT_TRUE(ViewShown());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Queries,
    ::testing::Values(QueryCase{"latin_words_glued", "one two three", "onetwothree"},
                      QueryCase{"chinese_ascii_space", "中 文", "中文"},
                      QueryCase{"chinese_ideographic_space", "中\u3000文", "中文"},
                      QueryCase{"tab_stays", "a\tb", "a\tb"},
                      QueryCase{"ampersand", "a & b", "a&b"}, QueryCase{"hash", "c#", "c#"},
                      QueryCase{"percent", "100 %", "100%"}, QueryCase{"plus", "c+ +", "c++"},
                      QueryCase{"question_mark", "why ?", "why?"},
                      QueryCase{"all_of_them", "&#%+?=", "&#%+?="},
                      QueryCase{"outside_gbk", "\U0001F600 x", "\U0001F600x"}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

// An empty query shows the message and changes nothing else, both before
// the first search and while results are shown.
struct EmptyCase {
    const char* name;
    std::string typed;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

// The bool says whether a search ran first, so each empty case is checked both before any results
// and while results are shown.
class EmptyQueries : public MainWindowFixture,
                     public ::testing::WithParamInterface<std::tuple<EmptyCase, bool>> {};

TEST_P(EmptyQueries, ShowTheMessageAndLeaveViewAndTimerAlone) {
    // The structured binding splits the (case, bool) tuple.
    const auto& [query, afterResults] = GetParam();
    if (afterResults) Search("earlier");
    // The whole record is copied, so the later comparisons see the state from before Enter.
    const HeadlessPlatform::ControlRecord before = View();
    const int periodBefore = TimerPeriod();
    platform.log.clear();
    bool windowEnabledDuringMessage = true;
    // The platform runs this hook while the message box is up. It records whether the main window
    // was disabled then.
    platform.whileMessageShown = [&] {
        windowEnabledDuringMessage = platform.WindowOf(window).enabled;
    };

    Type(query.typed);
    PressEnter();

    const std::vector<std::pair<std::string, std::string>> expected = {
        {kEmptyMessage, kEmptyCaption}};
    EXPECT_EQ(platform.messages, expected);
    EXPECT_FALSE(windowEnabledDuringMessage) << "the box is task-modal";
    // Once the message is closed, the window is enabled again.
    EXPECT_TRUE(platform.WindowOf(window).enabled);
    // The field is rewritten with the cleaned text even when that text is empty, so typed spaces
    // vanish.
    EXPECT_EQ(BoxText(), "") << "the field shows the cleaned, empty text";
    EXPECT_TRUE(ViewAndTimerLog().empty());
    EXPECT_EQ(View().visible, before.visible);
    EXPECT_EQ(View().history, before.history);
    EXPECT_EQ(View().historyAt, before.historyAt);
    EXPECT_EQ(View().left, before.left);
    EXPECT_EQ(View().width, before.width);
    EXPECT_EQ(TimerPeriod(), periodBefore);
}

// Combine crosses the 6 empty cases with both bool values, giving 12 tests named like
// "mixed_after_results".
INSTANTIATE_TEST_SUITE_P(
    Spaces, EmptyQueries,
    ::testing::Combine(::testing::Values(EmptyCase{"nothing", ""}, EmptyCase{"ascii_space", " "},
                                         EmptyCase{"ascii_spaces", "    "},
                                         EmptyCase{"ideographic_space", "\u3000"},
                                         EmptyCase{"ideographic_spaces", "\u3000\u3000"},
                                         EmptyCase{"mixed", " \u3000 \u3000"}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_after_results" : "_at_start");
    });

// ---- a search asked for from outside the window ----

TEST_F(MainWindowFixture, AnOutsideSearchWaitsForTheStartThenSearchesAsEnterWould) {
    OutsideSearch outside;
    // Both asks arrive before the start is done, so neither runs yet. Only the later one is kept
    // waiting.
    outside.Ask(layer, FromUtf8("one"));
    outside.Ask(layer, FromUtf8("关键词"));
    EXPECT_TRUE(View().history.empty()) << "nothing is searched before the start is done";
    EXPECT_EQ(BoxText(), "");
    platform.log.clear();

    outside.StartDone(layer);
    // The latest query only, in RunSearch's steps.
    ASSERT_FALSE(LayerLog().empty());
    // The waiting query runs through the same steps as Enter, beginning with setting the field's
    // text.
    EXPECT_EQ(LayerLog().front(), "text SearchBox 关键词");
    EXPECT_EQ(Logged("load ResultView " + ResultsOf("关键词")), 1);
    // The view's history holds one entry: the earlier "one" was never loaded.
    EXPECT_EQ(View().history, std::vector<std::string>{ResultsOf("关键词")});
    EXPECT_EQ(BoxText(), "关键词");
    EXPECT_TRUE(ViewShown());
    EXPECT_EQ(TimerPeriod(), 10) << "the home-page watch runs";
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(MainWindowFixture, AnOutsideSearchAfterTheStartReplacesWhatWasTyped) {
    OutsideSearch outside;
    // Finishing the start with nothing waiting runs nothing.
    outside.StartDone(layer);
    EXPECT_TRUE(View().history.empty()) << "nothing waited";
    Search("typed");
    // A half-typed query is overwritten, not merged with the outside one.
    Type("half");
    outside.Ask(layer, FromUtf8("outside"));
    EXPECT_EQ(BoxText(), "outside");
    EXPECT_EQ(ViewAddress(), ResultsOf("outside"));
    EXPECT_TRUE(ViewShown());
}

TEST_F(MainWindowFixture, AnEmptyOutsideQuerySearchesForNothingAndShowsNoMessage) {
    OutsideSearch outside;
    outside.Ask(layer, FromUtf8("waiting"));
    // An empty outside query is not treated as a new waiting query. The earlier "waiting" still
    // runs at the start.
    outside.Ask(layer, Text());
    outside.StartDone(layer);
    EXPECT_EQ(ViewAddress(), ResultsOf("waiting")) << "an empty query drops no waiting one";
    Type("kept");
    platform.log.clear();
    // After the start, an empty outside query does nothing at all: no log entry, no field change
    // and, unlike Enter on an empty field, no message.
    outside.Ask(layer, Text());
    EXPECT_TRUE(LayerLog().empty());
    EXPECT_EQ(BoxText(), "kept");
    EXPECT_TRUE(platform.messages.empty());
}

// ---- the timer across searches ----

TEST_F(MainWindowFixture, ASecondSearchLeavesTheRunningTimerAlone) {
    Search("first");
    Search("second");
    Search("second");  // the same query again, as a held-down Enter does
    // The timer starts only on the first search and is never stopped or restarted by later ones.
    EXPECT_EQ(Logged("start timer HomeWatchTimer 10"), 1);
    EXPECT_EQ(Logged("stop timer HomeWatchTimer"), 0);
    EXPECT_EQ(Logged("load ResultView " + ResultsOf("first")), 1);
    // A repeated query is loaded again, so "second" appears twice.
    EXPECT_EQ(Logged("load ResultView " + ResultsOf("second")), 2)
        << "every search sends the view, also to the address it already shows";
    EXPECT_EQ(TimerPeriod(), 10);
}

// ---- home ----

TEST_F(MainWindowFixture, HomeStopsTheTimerEmptiesAndHidesTheView) {
    Search("q");
    platform.log.clear();
    Click("HomeButton");
    // The order is fixed: the timer stops first, then the find bar closes, then the view is sent
    // to the empty address (hence the bare "load ResultView "), and only then is it hidden.
    const std::vector<std::string> expected = {"stop timer HomeWatchTimer", "find ResultView close",
                                               "load ResultView ", "hide control ResultView"};
    EXPECT_EQ(LayerLog(), expected);
    EXPECT_EQ(BoxText(), "q") << "the query stays in the field";

    // addressReads counts the program's reads of the view's address. A tick after home must add
    // none, since the watch no longer runs.
    const std::size_t reads = platform.addressReads;
    Tick();  // a tick that was already on its way
    EXPECT_EQ(platform.addressReads, reads) << "no tick comes after home";
}

TEST_F(MainWindowFixture, HomeBeforeAnySearchOnlySendsTheViewToTheEmptyAddress) {
    platform.log.clear();
    Click("HomeButton");
    // The timer was never started, so there is no stop entry, but the close, load and hide steps
    // still run.
    const std::vector<std::string> expected = {"find ResultView close", "load ResultView ",
                                               "hide control ResultView"};
    EXPECT_EQ(LayerLog(), expected);
    EXPECT_EQ(TimerPeriod(), 0);
}

TEST_F(MainWindowFixture, TheSearchAfterHomeShowsTheViewAtOnceAtTheResultPlace) {
    Search("q");
    Click("HomeButton");
    platform.log.clear();
    Search("r");
    EXPECT_TRUE(ViewShown());
    // The view comes back straight at 1,29 998x570 rather than at its starting place.
    EXPECT_EQ(View().left, 1);
    EXPECT_EQ(View().top, 29);
    EXPECT_EQ(View().width, 998);
    EXPECT_EQ(View().height, 570);
    EXPECT_EQ(Logged("start timer HomeWatchTimer 10"), 1);
    EXPECT_EQ(ViewAddress(), ResultsOf("r"));
}

TEST_F(MainWindowFixture, TypingPreparesTheHiddenResultViewForTheMirrorWithoutLoadingIt) {
    platform.log.clear();
    // One key in the field makes the platform record a prepared (control, address) pair for the
    // hidden view. Nothing is loaded.
    platform.PressKey(window, 'A');
    ASSERT_FALSE(platform.prepared.empty());
    EXPECT_EQ(platform.prepared.front().first, view);
    EXPECT_EQ(platform.prepared.front().second,
              Mirror("https://%M/webhp?hl=zh-CN#hl=zh-CN&q==?") + SiteHost);
    EXPECT_FALSE(ViewShown());
    EXPECT_TRUE(ViewAndTimerLog().empty()) << "nothing is loaded, shown or started";
    EXPECT_TRUE(View().history.empty());
}

// ---- the home-page watch ----

struct WatchCase {
    const char* name;
    std::string address;  // "%M" is the mirror
    bool hides;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class HomeWatch : public MainWindowFixture, public ::testing::WithParamInterface<WatchCase> {};

// Five addresses hide the view: the two home pages, both roots, and the empty address. Every tick
// reads the address afresh for each comparison, five reads whether or not a match is found.
// Matching is exact: a different letter case, scheme, port, trailing parameter or fragment counts
// as no home page.
TEST_P(HomeWatch, HidesTheViewOnlyAtAHomePageReadingFiveTimesEveryTick) {
    Search("q");
    PageGoesTo(Mirror(GetParam().address));
    platform.log.clear();
    const std::size_t reads = platform.addressReads;
    Tick();
    EXPECT_EQ(platform.addressReads - reads, 5u) << "a fresh read for every comparison";
    EXPECT_EQ(ViewShown(), !GetParam().hides);
    // The tick only hides. It never stops the timer and never shows the view.
    EXPECT_EQ(TimerPeriod(), 10) << "the tick never stops the timer";
    EXPECT_EQ(Logged("show control ResultView"), 0);

    // The second tick repeats the same five reads and leaves visibility where the first tick left
    // it.
    const std::size_t again = platform.addressReads;
    Tick();
    EXPECT_EQ(platform.addressReads - again, 5u);
    EXPECT_EQ(ViewShown(), !GetParam().hides);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HomeWatch,
    ::testing::Values(WatchCase{"home_zh_cn", "https://%M/webhp?hl=zh-CN", true},
                      WatchCase{"home_en", "https://%M/webhp?hl=en", true},
                      WatchCase{"root_https", "https://%M/", true},
                      WatchCase{"root_http", "http://%M/", true}, WatchCase{"no_address", "", true},
                      WatchCase{"home_with_parameter", "https://%M/webhp?hl=zh-CN&x", false},
                      WatchCase{"home_with_fragment", "https://%M/webhp?hl=zh-CN#", false},
                      WatchCase{"results", ResultsOf("q"), false},
                      WatchCase{"case_differs", "https://%M/webhp?hl=EN", false},
                      WatchCase{"scheme_case_differs", "HTTPS://%M/", false},
                      WatchCase{"http_zh_cn", "http://%M/webhp?hl=zh-CN", false},
                      WatchCase{"no_slash", "https://%M", false},
                      WatchCase{"explicit_port", "https://%M:443/", false},
                      WatchCase{"search_page", "https://%M/search?q=x", false},
                      WatchCase{"blank_page", "about:blank", false}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// Once hidden by the watch, the view stays hidden even after the page leaves the home page. Only a
// search or a key path that shows the view can bring it back.
TEST_F(MainWindowFixture, TheWatchNeverShowsTheViewAgain) {
    Search("q");
    PageGoesTo(Mirror("https://%M/webhp?hl=en"));
    Tick();
    ASSERT_FALSE(ViewShown());
    PageGoesTo(Mirror("https://%M/search?q=x"));
    platform.log.clear();
    Tick();
    Tick();
    EXPECT_FALSE(ViewShown());
    EXPECT_TRUE(ViewAndTimerLog().empty());
    // The field keeps the last query, so returning to the search page shows it.
    EXPECT_EQ(BoxText(), "q") << "the search page comes back with the last query";
}

// What a user did before the case: a named step of a table of cases.
struct Step {
    const char* name;
    void (*run)(MainWindowFixture&);
};

void PrintTo(const Step& step, std::ostream* os) { *os << step.name; }

// The name generator for suites whose parameter is a Step, used by both FreshResults and
// FindBarClosers.
std::string StepName(const ::testing::TestParamInfo<Step>& info) { return info.param.name; }

// A view just sent to new results must not be hidden on the strength of
// whatever it showed before.
using Before = Step;

class FreshResults : public MainWindowFixture, public ::testing::WithParamInterface<Before> {};

// The prior step may leave the view hidden, or at a home address that was not yet ticked. The
// search must switch the view to the new address before any tick, so the tick compares against the
// results address and not the old page.
TEST_P(FreshResults, SurviveATickRightAfterTheSearch) {
    GetParam().run(*this);
    Search("next");
    // The platform reports the requested address before any Commit. The tick that follows sees
    // results, not the previous page.
    EXPECT_EQ(platform.CurrentAddress(view), ResultsOf("next"))
        << "the view reports the requested address at once";
    Tick();
    EXPECT_TRUE(ViewShown());
}

INSTANTIATE_TEST_SUITE_P(States, FreshResults,
                         ::testing::Values(Before{"first_search", [](MainWindowFixture&) {}},
                                           Before{"after_home_button",
                                                  [](MainWindowFixture& f) {
                                                      f.Search("q");
                                                      f.Click("HomeButton");
                                                  }},
                                           Before{"after_watch_hid_at_zh_cn",
                                                  [](MainWindowFixture& f) {
                                                      f.Search("q");
                                                      f.PageGoesTo(
                                                          Mirror("https://%M/webhp?hl=zh-CN"));
                                                      f.Tick();
                                                      EXPECT_FALSE(f.ViewShown());
                                                  }},
                                           Before{"after_watch_hid_at_en",
                                                  [](MainWindowFixture& f) {
                                                      f.Search("q");
                                                      f.PageGoesTo(
                                                          Mirror("https://%M/webhp?hl=en"));
                                                      f.Tick();
                                                      EXPECT_FALSE(f.ViewShown());
                                                  }},
                                           Before{"at_root_not_yet_hidden",
                                                  [](MainWindowFixture& f) {
                                                      f.Search("q");
                                                      f.PageGoesTo(Mirror("http://%M/"));
                                                  }}),
                         StepName);

// The hook fires a tick inside the message box's loop. The page is at a home address, so that tick
// hides the view, even though the empty query itself changes nothing.
TEST_F(MainWindowFixture, TicksWhileTheEmptyQueryMessageIsUpMayHideTheView) {
    Search("q");
    PageGoesTo(Mirror("https://%M/webhp?hl=en"));
    bool shownBeforeTick = false;
    platform.whileMessageShown = [&] {
        shownBeforeTick = ViewShown();
        Tick();
    };
    Search("  ");
    // The view was still shown when the tick arrived, so it was the tick, not the empty query,
    // that hid it.
    EXPECT_TRUE(shownBeforeTick);
    EXPECT_FALSE(ViewShown()) << "the tick inside the message's loop hid the view";
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(TimerPeriod(), 10);
}

// The same tick inside the message loop, with results loaded, finds no home page and leaves the
// view shown.
TEST_F(MainWindowFixture, TicksWhileTheMessageIsUpLeaveResultsAlone) {
    Search("q");
    platform.whileMessageShown = [&] { Tick(); };
    Search("\u3000");
    EXPECT_TRUE(ViewShown());
    EXPECT_EQ(ViewAddress(), ResultsOf("q"));
}

// ---- back and forward ----

TEST_F(MainWindowFixture, BackAfterTheWatchHidTheViewKeepsItHidden) {
    Search("q");
    PageGoesTo(Mirror("https://%M/webhp?hl=en"));
    Tick();
    ASSERT_FALSE(ViewShown());
    platform.log.clear();

    // Back moves the hidden view to the results address but does not show it. The watch, which
    // only ever hides, does not show it either.
    Click("BackButton");
    EXPECT_EQ(ViewAddress(), ResultsOf("q"));
    EXPECT_FALSE(ViewShown());
    Tick();
    EXPECT_FALSE(ViewShown()) << "results are no home page, but the tick never shows";
    EXPECT_EQ(TimerPeriod(), 10);

    // Forward returns to the home page while the view stays hidden.
    Click("ForwardButton");
    EXPECT_EQ(ViewAddress(), Mirror("https://%M/webhp?hl=en"));
    EXPECT_FALSE(ViewShown());
    EXPECT_TRUE(ViewAndTimerLog().empty())
        << "back and forward neither show, hide nor touch the timer";
}

// With the view shown, back and forward only change the address, and nothing is logged for the
// view or the timer.
TEST_F(MainWindowFixture, BackAndForwardMoveAShownViewAndLeaveItShown) {
    Search("q");
    PageGoesTo(Mirror("https://%M/search?q=more"));
    platform.log.clear();
    Click("BackButton");
    EXPECT_EQ(ViewAddress(), ResultsOf("q"));
    Click("ForwardButton");
    EXPECT_EQ(ViewAddress(), Mirror("https://%M/search?q=more"));
    EXPECT_TRUE(ViewShown());
    EXPECT_TRUE(ViewAndTimerLog().empty());
}

TEST_F(MainWindowFixture, BackAndForwardWithNothingToGoToDoNothing) {
    // With no history yet, both buttons leave the view empty and hidden.
    Click("BackButton");
    Click("ForwardButton");
    EXPECT_TRUE(View().history.empty());
    EXPECT_FALSE(ViewShown());

    Search("q");
    // With one entry in history, both buttons leave the address where it is and the view shown.
    Click("BackButton");
    EXPECT_EQ(ViewAddress(), ResultsOf("q")) << "the first page has nothing behind it";
    Click("ForwardButton");
    EXPECT_EQ(ViewAddress(), ResultsOf("q")) << "the last page has nothing ahead of it";
    EXPECT_TRUE(ViewShown());
    EXPECT_EQ(TimerPeriod(), 10);
}

// ---- the same without the mouse ----

// The title strip's buttons, reached by a browser's keys (from the field, or
// left by the page in the view) or by a screen reader's click.
enum class Way { Click, KeyInSearchBox, KeyLeftByView, ScreenReader };

struct WayCase {
    const char* name;
    Way way;
};

class WithoutTheMouse : public MainWindowFixture, public ::testing::WithParamInterface<WayCase> {
  protected:
    // key is the virtual key that pairs with Alt for the button: Left for back, Right for forward,
    // Home for home.
    void Use(const char* button, int key) {
        switch (GetParam().way) {
            case Way::Click:
                Click(button);
                break;
            case Way::KeyInSearchBox:
                platform.FocusControl(box);
                platform.PressKey(window, key, modifier::Alt);
                break;
            case Way::KeyLeftByView:
                platform.FocusControl(view);
                // The fourth argument marks the key as left by the page, so it comes back to the
                // window.
                platform.PressKey(window, key, modifier::Alt, true);
                break;
            case Way::ScreenReader:
                // Activate stands for a screen reader's click on the button.
                platform.Activate(Ctl(button));
                break;
        }
    }
};

TEST_P(WithoutTheMouse, BackForwardAndHomeDoWhatTheirButtonsDo) {
    Search("q");
    PageGoesTo(Mirror("https://%M/search?q=more"));
    Use("BackButton", vk::Left);
    EXPECT_EQ(ViewAddress(), ResultsOf("q"));
    Use("ForwardButton", vk::Right);
    EXPECT_EQ(ViewAddress(), Mirror("https://%M/search?q=more"));
    EXPECT_TRUE(ViewShown());
    // Home by any of the four ways stops the timer (period 0) and hides the view.
    Use("HomeButton", vk::Home);
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(TimerPeriod(), 0);
    EXPECT_EQ(BoxText(), "q") << "none of them types into the field";
}

INSTANTIATE_TEST_SUITE_P(Ways, WithoutTheMouse,
                         ::testing::Values(WayCase{"click", Way::Click},
                                           WayCase{"alt_key_in_the_field", Way::KeyInSearchBox},
                                           WayCase{"alt_key_the_page_left", Way::KeyLeftByView},
                                           WayCase{"screen_reader", Way::ScreenReader}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, AnAltKeyGoesToTheViewFirst) {
    Search("q");
    PageGoesTo(Mirror("https://%M/search?q=more"));
    platform.FocusControl(view);
    // The key is pressed without the left-by-browser flag, as if the page took it. It never
    // reaches the back button, so the address stays on the later page.
    platform.PressKey(window, vk::Left, modifier::Alt);
    EXPECT_EQ(ViewAddress(), Mirror("https://%M/search?q=more"))
        << "the page may take the key; only what it leaves goes back";
}

// ---- zoom ----

// A browser's zoom keys reach the shown result view from the field, and from
// the page when the page leaves them; the page gets them first.
TEST_F(MainWindowFixture, ZoomKeysZoomTheShownResultsFromTheFieldOrLeftByThePage) {
    using modifier::Ctrl;
    using modifier::Shift;
    // Traced from 100: Ctrl+= gives 110, plus left by the page gives 120, and an unleft key
    // changes nothing. Keypad plus gives 133, and minus steps down through 120 and 110. = alone
    // does nothing, Ctrl+0 resets to 100, one more minus gives 90, and keypad 0 resets to 100
    // again. Each step moves from the level the last one left.
    Search("q");
    struct Step {
        const char* what;
        NativeControl focus;
        int key, modifiers;
        bool leftByBrowser;
        int zoom;
    };
    const Step steps[] = {
        {"Ctrl+= in the field", box, vk::OemPlus, Ctrl, false, 110},
        {"Ctrl+plus left by the page", view, vk::OemPlus, Ctrl | Shift, true, 120},
        {"Ctrl+plus the page has yet to leave", view, vk::OemPlus, Ctrl, false, 120},
        {"keypad plus in the field", box, vk::Add, Ctrl, false, 133},
        {"Ctrl+minus left by the page", view, vk::OemMinus, Ctrl, true, 120},
        {"keypad minus", box, vk::Subtract, Ctrl, false, 110},
        {"= alone in the field", box, vk::OemPlus, 0, false, 110},
        {"Ctrl+0 left by the page", view, vk::Digit0, Ctrl, true, 100},
        {"Ctrl+minus below normal", box, vk::OemMinus, Ctrl, false, 90},
        {"keypad 0", box, vk::Numpad0, Ctrl, false, 100},
    };
    for (const Step& step : steps) {
        platform.FocusControl(step.focus);
        // Focus decides where the key starts. leftByBrowser marks a key the page did not take, the
        // only kind that comes back from the view.
        platform.PressKey(window, step.key, step.modifiers, step.leftByBrowser);
        EXPECT_EQ(View().zoom, step.zoom) << step.what;
    }
    EXPECT_EQ(BoxText(), "q") << "no zoom key types into the field";
    EXPECT_TRUE(ViewShown());
}

TEST_F(MainWindowFixture, TheLevelHoldsAcrossSearchesAndAHiddenViewIsNotZoomed) {
    using modifier::Ctrl;
    platform.FocusControl(box);
    platform.PressKey(window, vk::OemPlus, Ctrl);
    // Before any search the view is hidden, so the zoom key is ignored.
    EXPECT_EQ(View().zoom, 100) << "no results shown yet";

    Search("q");
    // Focus is still in the field after the search, so both presses zoom the shown view to 120.
    platform.PressKey(window, vk::OemPlus, Ctrl);
    platform.PressKey(window, vk::OemPlus, Ctrl);
    Click("HomeButton");
    platform.FocusControl(box);
    platform.PressKey(window, vk::Digit0, Ctrl);
    // Ctrl+0 is ignored while the view is hidden, so 120 holds.
    EXPECT_EQ(View().zoom, 120) << "Ctrl+0 with the view hidden";
    Search("r");
    EXPECT_EQ(View().zoom, 120) << "the next search shows at the same level";
}

// ---- finding in the page ----

// The find log entries only.
std::vector<std::string> FindLog(const HeadlessPlatform& platform) {
    // A starts-with test, keeping only entries that begin with "find ".
    std::vector<std::string> entries;
    for (const std::string& e : platform.log) {
        if (e.rfind("find ", 0) == 0) entries.push_back(e);
    }
    return entries;
}

// Ctrl+F, F3 and Shift+F3 reach the shown result view's find bar from the
// field, and from the page when the page leaves them: the page gets them first.
TEST_F(MainWindowFixture, FindKeysReachTheShownResultsFromTheFieldOrLeftByThePage) {
    using modifier::Ctrl;
    using modifier::Shift;
    Search("q");
    struct Step {
        const char* what;
        NativeControl focus;
        int key, modifiers;
        bool leftByBrowser;
        std::vector<std::string> asked;
    };
    // Each row lists the only find entries it may cause. Ctrl+F opens, F3 goes to the next match,
    // Shift+F3 to the previous one. Plain F, Ctrl+Shift+F, and keys the page has yet to leave ask
    // for nothing.
    const Step steps[] = {
        {"Ctrl+F in the field", box, 'F', Ctrl, false, {"find ResultView open"}},
        {"Ctrl+F the page has yet to leave", view, 'F', Ctrl, false, {}},
        {"Ctrl+F left by the page", view, 'F', Ctrl, true, {"find ResultView open"}},
        {"F3 left by the page", view, vk::F3, 0, true, {"find ResultView next"}},
        {"F3 in the field", box, vk::F3, 0, false, {"find ResultView next"}},
        {"Shift+F3 left by the page", view, vk::F3, Shift, true, {"find ResultView previous"}},
        {"Shift+F3 the page has yet to leave", view, vk::F3, Shift, false, {}},
        {"F typed into the field", box, 'F', 0, false, {}},
        {"Ctrl+Shift+F in the field", box, 'F', Ctrl | Shift, false, {}},
    };
    for (const Step& step : steps) {
        // The log is cleared per step, so each step's find entries are checked alone.
        platform.log.clear();
        platform.FocusControl(step.focus);
        platform.PressKey(window, step.key, step.modifiers, step.leftByBrowser);
        EXPECT_EQ(FindLog(platform), step.asked) << step.what;
    }
    EXPECT_EQ(BoxText(), "q") << "no find key types into the field";
    EXPECT_TRUE(ViewShown());
}

TEST_F(MainWindowFixture, FindKeysDoNothingWithNoResultsShown) {
    using modifier::Ctrl;
    platform.FocusControl(box);
    platform.PressKey(window, 'F', Ctrl);
    // Only the key is given, so F3 here carries no modifiers.
    platform.PressKey(window, vk::F3);
    EXPECT_TRUE(FindLog(platform).empty()) << "before any search";

    Search("q");
    Click("HomeButton");
    platform.log.clear();
    // After home the view is hidden, so Ctrl+F from the field opens no find bar.
    platform.FocusControl(box);
    platform.PressKey(window, 'F', Ctrl);
    EXPECT_TRUE(FindLog(platform).empty()) << "after home";
    EXPECT_FALSE(View().finding);
}

// Esc the page leaves closes its open find bar, and only the bar; the next
// Esc closes the window, as ever.
TEST_F(MainWindowFixture, EscLeftByThePageClosesAnOpenFindBarBeforeTheWindow) {
    Search("q");
    platform.FocusControl(view);
    // Ctrl+F left by the page opens the bar. The ASSERT stops the test if it did not open.
    platform.PressKey(window, 'F', modifier::Ctrl, true);
    ASSERT_TRUE(View().finding);

    // The first Esc only closes the open bar; the form stays loaded.
    platform.PressKey(window, vk::Escape, 0, true);
    EXPECT_FALSE(View().finding);
    EXPECT_TRUE(layer.IsLoaded(mainWindow.Form())) << "only the bar closes";
    EXPECT_TRUE(ViewShown());

    // With no bar open, the next Esc left by the page unloads the form.
    platform.PressKey(window, vk::Escape, 0, true);
    EXPECT_FALSE(layer.IsLoaded(mainWindow.Form()));
}

// Whatever takes the results away, or brings new ones, closes their find bar.
using Closer = Step;

class FindBarClosers : public MainWindowFixture, public ::testing::WithParamInterface<Closer> {};

// Each closer must close the bar with exactly one "find ResultView close" entry, so closing is
// neither skipped nor repeated.
TEST_P(FindBarClosers, CloseTheFindBar) {
    Search("q");
    platform.FocusControl(view);
    platform.PressKey(window, 'F', modifier::Ctrl, true);
    ASSERT_TRUE(View().finding);
    platform.log.clear();
    GetParam().run(*this);
    EXPECT_FALSE(View().finding);
    EXPECT_EQ(FindLog(platform), std::vector<std::string>{"find ResultView close"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FindBarClosers,
    ::testing::Values(Closer{"home_button", [](MainWindowFixture& f) { f.Click("HomeButton"); }},
                      Closer{"alt_home_left_by_the_page",
                             [](MainWindowFixture& f) {
                                 // Alt+Home left by the page counts as home, so it closes the bar
                                 // like the button.
                                 f.platform.PressKey(f.window, vk::Home, modifier::Alt, true);
                             }},
                      Closer{"a_new_search",
                             [](MainWindowFixture& f) {
                                 // Focus moves back to the field first, so Enter reaches the
                                 // search rather than the page.
                                 f.platform.FocusControl(f.box);
                                 f.Search("r");
                             }},
                      Closer{"the_watch_at_a_home_page",
                             [](MainWindowFixture& f) {
                                 // The watch's tick at a home page hides the view and closes its
                                 // find bar.
                                 f.PageGoesTo(Mirror("https://%M/webhp?hl=en"));
                                 f.Tick();
                             }}),
    StepName);

TEST_F(MainWindowFixture, BackAndForwardKeepTheFindBar) {
    Search("q");
    PageGoesTo(Mirror("https://%M/search?q=more"));
    platform.FocusControl(view);
    platform.PressKey(window, 'F', modifier::Ctrl, true);
    platform.log.clear();
    // Back and forward keep the bar open and log no find entries.
    Click("BackButton");
    Click("ForwardButton");
    EXPECT_TRUE(View().finding);
    EXPECT_TRUE(FindLog(platform).empty());
}

// Every control a person sees is named for a screen reader, and the title
// strip's buttons with the names they are known by.
TEST_F(MainWindowFixture, ScreenReadersHearTheControlsByName) {
    // Each pair gives a control's name and the name a screen reader must hear for it.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"BackButton", "后退"},       {"ForwardButton", "前进"},   {"HomeButton", "主页"},
        {"MinimizeButton", "最小化"}, {"CloseButton", "关闭"},     {"SearchButton", "搜索"},
        {"AboutLabel", "关于"},       {"SearchBox", "搜索关键词"}, {"ResultView", "搜索结果"}};
    for (const auto& [control, name] : names) {
        EXPECT_EQ(platform.ControlOf(Ctl(control)).accessible.name, name) << control;
    }
    // The about label also presents itself as a clickable push button, not as plain text.
    EXPECT_EQ(platform.ControlOf(Ctl("AboutLabel")).accessible.role,
              forms::AccessibleRole::PushButton);
    EXPECT_TRUE(platform.ControlOf(Ctl("AboutLabel")).accessible.clickable);
}

}  // namespace
}  // namespace qinvara
