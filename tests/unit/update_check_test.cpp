// The update check of MainWindow's start on the headless platform, with the
// local test server standing in for the update server: every request goes
// to it as the proxy of the system's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramWindows.h"
#include "forms/FormLayer.h"
#include "forms/headless/HeadlessPlatform.h"
#include "local_http_server.h"

namespace qinvara {
namespace {

using forms::HeadlessExit;
using forms::HeadlessPlatform;
using forms::NativeWindow;
using testing::LocalHttpServer;

// What the user saw of the reminder before declining it.
struct Reminder {
    std::string latestVersion;
    std::string notes;
};

class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Port("http");  // started, with the proxy variables cleared
        const std::string proxy = "http://127.0.0.1:" + std::to_string(server.Port("http"));
        ::setenv("http_proxy", proxy.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("http_proxy"); }

    // Starts MainWindow; the reminder, if one opens, is read and declined.
    std::optional<Reminder> Start() {
        std::optional<Reminder> seen;
        platform.whenIdle = [&] {
            const NativeWindow window = platform.WindowNamed(kUpdateWindow);
            if (window == NativeWindow::None) return;
            seen = Reminder{
                platform.ControlOf(platform.ControlNamed(window, "LatestVersionLabel")).text,
                platform.ControlOf(platform.ControlNamed(window, "UpdateNotesBox")).text};
            platform.ClickPushButton(platform.ControlNamed(window, "DeclineButton"));
        };
        try {
            layer.LoadWindow(mainWindow.Form());
            ADD_FAILURE() << "the reminder was not declined";
        } catch (const HeadlessExit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        return seen;
    }

    LocalHttpServer& server = LocalHttpServer::Shared();
    MainWindow mainWindow;
    HeadlessPlatform platform;
    forms::FormLayer layer{platform};
};

// The parameter: how many times the start sent its requests ahead.
class SentAhead : public UpdateCheckTest, public ::testing::WithParamInterface<int> {};

// The test server's switch reads "1": the reminder opens with the server's
// texts, and the switch is asked for once, whether its request went out
// ahead while the window was made or only when the window asked for it.
TEST_P(SentAhead, TheSwitchIsAskedOnceAndItsAnswerOpensTheReminder) {
    const int before = server.PlainConnections();
    for (int i = 0; i < GetParam(); ++i) mainWindow.SendRequests();
    const std::optional<Reminder> reminder = Start();
    ASSERT_TRUE(reminder.has_value());
    EXPECT_EQ(reminder->latestVersion, "9.9");
    EXPECT_EQ(reminder->notes, "what is new");
    // The switch, the latest version and the notes, one connection each,
    // and the first count's own.
    EXPECT_EQ(server.PlainConnections() - before, 3 + 1);
}

INSTANTIATE_TEST_SUITE_P(Times, SentAhead, ::testing::Values(0, 1, 2));

// A start that ends after sending the switch's request (its window never
// made) waits for the request, which the check's deadline bounds, instead
// of ending under a running thread.
TEST_F(UpdateCheckTest, ARequestSentAndNeverTakenIsWaitedForAtTheEnd) {
    const int before = server.PlainConnections();
    {
        MainWindow window;
        window.SendRequests();
    }
    // The switch, and the first count's own.
    EXPECT_EQ(server.PlainConnections() - before, 1 + 1);
}

}  // namespace
}  // namespace qinvara
