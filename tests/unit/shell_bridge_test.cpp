#include "shell/console/console_toolkit.hpp"
#include "shell/run_shell.hpp"
#include "shell/startup_feedback.hpp"

#include "shell_recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vyn::shell::testing {
namespace {

using Log = std::vector<std::string>;

TEST(ShellBridge, RunInstallsTheMenuBarThenOpensTheFirstWindowInsideTheLoop) {
    RecordedShell app;
    runShell(app.toolkit, app.shell);
    EXPECT_EQ(app.toolkit.log, (Log{
                                   "setRegularActivationPolicy",
                                   "setDelegate",
                                   "setMainMenu",
                                   "run",
                                   "makeWindow w1",
                                   "setFrameAutosaveName w1 VYNInvoiceMain",
                                   "setFrameUsingName w1 VYNInvoiceMain -> no",
                                   "center w1",
                                   "load w1 http://127.0.0.1:47900/",
                                   "makeKeyAndOrderFront w1",
                                   "closeStartingWindow",
                                   "activate",
                               }));
    EXPECT_EQ(app.toolkit.delegate, &app.shell);
    ASSERT_TRUE(app.toolkit.mainMenu);
    EXPECT_EQ(app.toolkit.mainMenu->menus.at(0).title, "VYN Invoice");
    EXPECT_EQ(app.toolkit.mainMenu->menus.at(0).items.at(6).title,
              vynIsRomanian() ? "Ieși din VYN Invoice" : "Quit VYN Invoice");
}

TEST(ShellBridge, TheStartUpAlertIsCriticalWithOneOKInFrontAndBuildsNoMenu) {
    RecordingToolkit toolkit;
    showStartupAlert(toolkit, "VYN Invoice", "The back-end did not start.");
    // It takes the place of the starting window, when one shows.
    EXPECT_EQ(toolkit.log, (Log{"closeStartingWindow", "activate", "runModalAlert"}));
    EXPECT_EQ(toolkit.alerts.at(0), (AlertSpec{AlertStyle::critical,
                                               "VYN Invoice",
                                               "The back-end did not start.",
                                               {"OK"},
                                               std::nullopt,
                                               std::nullopt}));
}

TEST(ShellBridge, AFailureReportedFromAnotherThreadIsShownOnTheMainThreadThenQuits) {
    RecordingToolkit toolkit;
    failAndQuit(toolkit, "VYN Invoice", "Details are in server.log");
    EXPECT_EQ(toolkit.log, (Log{"performOnMainThread"})) << "nothing is shown off the main thread";
    ASSERT_EQ(toolkit.mainThreadWork.size(), 1u);
    toolkit.mainThreadWork.front()();
    // A starting window, if one shows, gives way to the alert.
    EXPECT_EQ(toolkit.log, (Log{"performOnMainThread", "pool begin", "closeStartingWindow",
                                "activate", "runModalAlert", "terminate", "pool end"}));
    EXPECT_EQ(toolkit.alerts.at(0).informativeText, "Details are in server.log");
}

TEST(ShellBridge, ASecondStartOpensOnlyTheFirstOtherCopyAgain) {
    struct Case {
        const char* what;
        std::optional<std::string> identifier;
        std::vector<int> running;
        Log expected;
    } cases[] = {
        {"no bundle identifier", std::nullopt, {205}, {}},
        {"only this process",
         "com.vynsoft.invoice",
         {100},
         {"runningApplications com.vynsoft.invoice"}},
        {"none listed", "com.vynsoft.invoice", {}, {"runningApplications com.vynsoft.invoice"}},
        {"several others",
         "com.vynsoft.invoice",
         {100, 205, 310},
         {"runningApplications com.vynsoft.invoice", "reopen 205"}},
        {"this process listed last",
         "com.vynsoft.invoice",
         {310, 100},
         {"runningApplications com.vynsoft.invoice", "reopen 310"}},
    };
    for (const Case& c : cases) {
        RecordingToolkit toolkit;
        toolkit.identifier = c.identifier;
        toolkit.runningPids = c.running;
        activateExistingCopy(toolkit);
        EXPECT_EQ(toolkit.log, c.expected) << c.what;
    }
}

TEST(ShellBridge, ASecondStartLeavesTheRunningCopyShowingAWindow) {
    struct Case {
        const char* what;
        int windows;
        bool miniaturised;
        Log running; // what the running copy does
    } cases[] = {
        {"its last window was closed: it opens one on the start page",
         0,
         false,
         {"makeWindow w1", "setFrameAutosaveName w1 VYNInvoiceMain",
          "setFrameUsingName w1 VYNInvoiceMain -> no", "center w1",
          "load w1 http://127.0.0.1:47900/", "makeKeyAndOrderFront w1"}},
        {"its windows are miniaturised: the first comes back", 2, true, {"deminiaturize w1"}},
        {"a window shows: nothing more", 1, false, {}},
    };
    for (const Case& c : cases) {
        RecordedShell running;
        running.openWindows(c.windows);
        for (int i = 0; i < c.windows; ++i)
            running.toolkit.window(i)->miniaturized = c.miniaturised;
        running.toolkit.log.clear();

        RecordingToolkit second;
        second.pid = 205;
        second.runningPids = {running.toolkit.pid, second.pid};
        second.copies[running.toolkit.pid] = &running.shell;
        activateExistingCopy(second);
        EXPECT_EQ(running.toolkit.log, c.running) << c.what;
    }
}

TEST(ConsoleBackend, PrintsTheHeadlessLineForTheFirstWindowAndThenParks) {
    std::ostringstream out, err;
    int parked = 0;
    ConsoleToolkit console(out, err, [&] { ++parked; });
    VYNApp shell(console, "http://127.0.0.1:47900/", "VYN Invoice", [] {});
    runShell(console, shell);
    EXPECT_EQ(out.str(), "VYN Invoice is running at http://127.0.0.1:47900\n");
    EXPECT_EQ(parked, 1);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(shell.windows().size(), 1u);
}

TEST(ConsoleBackend, AFailureFromAnotherThreadEndsTheParkedRunAfterItsAlert) {
    std::ostringstream out, err;
    ConsoleToolkit* self = nullptr;
    // Parked, the main thread waits; the launcher's event loop reports the failure.
    ConsoleToolkit console(out, err, [&] {
        std::thread loop([&] { failAndQuit(*self, "VYN Invoice", "lost"); });
        self->waitUntilTerminated();
        loop.join();
    });
    self = &console;
    bool quitCalled = false;
    VYNApp shell(console, "http://127.0.0.1:47900/", "VYN Invoice", [&] { quitCalled = true; });
    runShell(console, shell); // returns only once the application has terminated
    EXPECT_TRUE(quitCalled);
    EXPECT_EQ(err.str(), "VYN Invoice\nlost\n");
}

TEST(ConsoleBackend, AlertsGoToStandardError) {
    std::ostringstream out, err;
    ConsoleToolkit console(out, err, [] {});
    showStartupAlert(console, "VYN Invoice", "Could not start. See /home/ana/jurnal.txt");
    EXPECT_EQ(err.str(), "VYN Invoice\nCould not start. See /home/ana/jurnal.txt\n");
    EXPECT_EQ(out.str(), "");
    activateExistingCopy(console); // no other copy can be reached from a console
}

TEST(ConsoleBackend, TheRunningLineDropsOneTrailingSlash) {
    EXPECT_EQ(consoleRunningLine("VYN Invoice", "http://127.0.0.1:47900/"),
              "VYN Invoice is running at http://127.0.0.1:47900\n");
    EXPECT_EQ(consoleRunningLine("VYN Invoice", "http://127.0.0.1:51234"),
              "VYN Invoice is running at http://127.0.0.1:51234\n");
}

TEST(ShellBridge, TheStartingWindowShowsOnceTheBackEndIsSlowAndStaysDrawnMeanwhile) {
    using std::chrono::milliseconds;
    RecordingToolkit toolkit;
    int asked = 0;
    StartupFeedback feedback(
        [&]() -> Toolkit& {
            ++asked;
            return toolkit;
        },
        "VYN Invoice");
    // A quick start leaves the toolkit alone: it is not even made.
    feedback.wait(milliseconds(0), milliseconds(1));
    feedback.wait(milliseconds(999), milliseconds(1));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(toolkit.log.empty());

    feedback.wait(milliseconds(1000), milliseconds(150));
    feedback.wait(milliseconds(1150), milliseconds(150));
    EXPECT_EQ(toolkit.log, (Log{"pool begin", "showStartingWindow", "waitHandlingEvents 150ms",
                                "pool end", "pool begin", "waitHandlingEvents 150ms", "pool end"}));
    ASSERT_EQ(toolkit.startingWindows.size(), 1u);
    EXPECT_EQ(toolkit.startingWindows[0],
              (StartingWindow{"VYN Invoice", vynIsRomanian() ? "Se pornește VYN Invoice\u2026"
                                                             : "Starting VYN Invoice\u2026"}));
    EXPECT_EQ(startingWindow("VYN Invoice", Language::English).message,
              "Starting VYN Invoice\u2026");
}

} // namespace
} // namespace vyn::shell::testing
