#include "shell/console/console_toolkit.hpp"
#include "shell/main_thread_queue.hpp"
#include "shell/run_shell.hpp"
#include "shell/starting_window.hpp"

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

// What the shell does while the back-end starts, step by step as the loop hands the events
// over: the toolkit finishes launching, the back-end answers or fails, the starting
// window's time comes, the user asks for a window.
TEST(ShellStartup, TheFirstWindowWaitsForTheBackEndAndTheStartingWindowOnlyForASlowOne) {
    const Log firstWindow{"makeWindow w1",
                          "setFrameAutosaveName w1 VYNInvoiceMain",
                          "setFrameUsingName w1 VYNInvoiceMain -> no",
                          "center w1",
                          "load w1 http://127.0.0.1:47900/",
                          "makeKeyAndOrderFront w1",
                          "closeStartingWindow",
                          "activate"};
    const auto then = [](Log a, const Log& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<std::string> events;
        Log expected;
    } cases[] = {
        {"quick: ready before the starting window's time, which then shows nothing",
         {"launched", "ready", "1s"},
         firstWindow},
        {"slow: the starting window, then the first window in its place",
         {"launched", "1s", "ready"},
         then({"showStartingWindow"}, firstWindow)},
        {"ready before launching has finished: the window waits for it",
         {"ready", "launched"},
         firstWindow},
        {"New Window and a reopen while it starts open nothing",
         {"launched", "newWindow", "reopen"},
         {}},
        {"told twice that it is ready: one window", {"launched", "ready", "ready"}, firstWindow},
        {"failed before the starting window's time: the alert alone, then the end",
         {"launched", "failed", "1s", "ready"},
         {"closeStartingWindow", "activate", "beginModalAlert", "terminate"}},
        {"reported failed twice (the loop and the start): one alert",
         {"launched", "failed", "failed"},
         {"closeStartingWindow", "activate", "beginModalAlert", "terminate"}},
        {"failed while slow: the alert in place of the starting window",
         {"launched", "1s", "failed"},
         {"showStartingWindow", "closeStartingWindow", "activate", "beginModalAlert", "terminate"}},
    };
    for (const Case& c : cases) {
        RecordedShell app;
        app.shell.awaitBackend();
        EXPECT_EQ(app.toolkit.log, (Log{"runAfter 1000ms"})) << c.what;
        app.toolkit.log.clear();
        for (const std::string& event : c.events) {
            if (event == "launched") app.shell.applicationDidFinishLaunching();
            if (event == "ready") app.shell.backendReady();
            if (event == "1s") app.toolkit.timers.at(0)();
            if (event == "newWindow") app.shell.perform(MenuAction::newWindow);
            if (event == "reopen") {
                EXPECT_TRUE(app.shell.applicationShouldHandleReopen(false));
            }
            if (event == "failed") app.shell.failAndQuit("VYN Invoice", "See server.log");
        }
        EXPECT_EQ(app.toolkit.log, c.expected) << c.what;
    }

    RecordedShell slow;
    slow.shell.awaitBackend();
    slow.toolkit.timers.at(0)();
    slow.shell.failAndQuit("VYN Invoice", "See server.log");
    EXPECT_EQ(slow.toolkit.startingWindows,
              (std::vector<StartingWindow>{startingWindow("VYN Invoice", interfaceLanguage())}));
    EXPECT_EQ(startingWindow("VYN Invoice", Language::English).message,
              "Starting VYN Invoice\u2026");
    EXPECT_EQ(slow.toolkit.alerts, (std::vector<AlertSpec>{AlertSpec{AlertStyle::critical,
                                                                     "VYN Invoice",
                                                                     "See server.log",
                                                                     {"OK"},
                                                                     std::nullopt,
                                                                     std::nullopt}}));
}

TEST(ShellStartup, WorkHandedToTheMainThreadWaitsForTheLoopAndEndsWithIt) {
    RecordingToolkit toolkit;
    MainThreadQueue queue;
    std::vector<int> ran;
    // Before the loop runs (from another thread, as the launcher's loop hands it over).
    std::thread([&] {
        queue.post([&] { ran.push_back(1); });
        queue.post([&] { ran.push_back(2); });
    }).join();
    EXPECT_TRUE(toolkit.mainThreadWork.empty());

    queue.attach(toolkit);
    queue.post([&] { ran.push_back(3); });
    ASSERT_EQ(toolkit.mainThreadWork.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        toolkit.mainThreadWork[i]();
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "in the order handed over";

    // Once the loop has ended, nothing more runs: neither what it had not run yet nor what
    // comes later.
    queue.close();
    toolkit.mainThreadWork[2]();
    queue.post([&] { ran.push_back(4); });
    EXPECT_EQ(toolkit.mainThreadWork.size(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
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
    VYNApp* shell = nullptr;
    // Parked, the main thread waits; the launcher's event loop reports the failure.
    ConsoleToolkit console(out, err, [&] {
        std::thread loop([&] { shell->failAndQuit("VYN Invoice", "lost"); });
        self->waitUntilTerminated();
        loop.join();
    });
    self = &console;
    bool quitCalled = false;
    VYNApp app(console, "http://127.0.0.1:47900/", "VYN Invoice", [&] { quitCalled = true; });
    shell = &app;
    runShell(console, app); // returns only once the application has terminated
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

} // namespace
} // namespace vyn::shell::testing
