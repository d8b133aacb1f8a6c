#include "shell/window_placement.hpp"

#include "shell_recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyn::shell::testing {
namespace {

using Log = std::vector<std::string>;

struct Windows : ::testing::Test, RecordedShell {};

TEST_F(Windows, EveryWindowIsBuiltAlikeWithAConfigurationOfItsOwn) {
    openWindows(2);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto window = toolkit.window(i);
        EXPECT_EQ(window->settings(),
                  (WindowSettings{{1440, 920}, 15, "VYN Invoice", {980, 640}, false}));
        const WebViewSettings& view = window->recordingWebView()->settings();
        EXPECT_EQ(view.frameSize, (Size{1440, 920}));
        EXPECT_EQ(view.scriptMessageHandlerName, "vyn");
        EXPECT_TRUE(view.userScript.atDocumentStart);
        EXPECT_FALSE(view.userScript.forMainFrameOnly);
        EXPECT_EQ(view.userScript.source.size(), 294u);
        EXPECT_NE(view.userScript.source.find(
                      "window.webkit.messageHandlers.vyn.postMessage({type: 'print', title: "
                      "document.title});"),
                  std::string::npos);
        EXPECT_TRUE(view.inspectable);
        EXPECT_TRUE(view.followsWindowSize);
    }
    EXPECT_NE(toolkit.window(0)->webView(), toolkit.window(1)->webView());
}

TEST_F(Windows, TheFirstWindowIsCentredWhenNoFrameIsSavedAndTheNextOnesCascade) {
    openWindows(3);
    EXPECT_EQ(toolkit.log, (Log{
                               "makeWindow w1",
                               "setFrameAutosaveName w1 VYNInvoiceMain",
                               "setFrameUsingName w1 VYNInvoiceMain -> no",
                               "center w1",
                               "load w1 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w1",
                               "makeWindow w2",
                               "setFrameOrigin w2 (588,218)",
                               "load w2 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w2",
                               "makeWindow w3",
                               "setFrameOrigin w3 (616,190)",
                               "load w3 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w3",
                           }));
    // 2560 x 1440 screen, 1440 x 948 frame (920 of content and the title bar).
    EXPECT_EQ(toolkit.window(0)->frame(), (Rect{{560, 246}, {1440, 948}}));
    EXPECT_EQ(shell.windows(), (std::vector<std::shared_ptr<Window>>{
                                   toolkit.window(0), toolkit.window(1), toolkit.window(2)}));
}

TEST_F(Windows, TheLastOpenWindowAnchorsTheCascadeAndOnlyTheFirstFrameIsRemembered) {
    openWindows(3);
    toolkit.window(0)->userMoves({{100, 300}, {1200, 800}});
    toolkit.window(1)->userMoves({{900, 500}, {1440, 948}});
    shell.windowWillClose(*toolkit.window(2));
    toolkit.log.clear();

    shell.newWindow(); // w4 follows w2, the last window still open
    EXPECT_EQ(toolkit.log.at(1), "setFrameOrigin w4 (928,472)");
    EXPECT_EQ(toolkit.window(3)->frame().size, (Size{1440, 948})); // keeps its own size

    for (int i : {0, 1, 3})
        shell.windowWillClose(*toolkit.window(i));
    ASSERT_TRUE(shell.windows().empty());
    toolkit.log.clear();

    // With every window closed, the next one takes the first window's saved frame again.
    shell.applicationShouldHandleReopen(false);
    EXPECT_EQ(toolkit.log, (Log{
                               "makeWindow w5",
                               "setFrameAutosaveName w5 VYNInvoiceMain",
                               "setFrameUsingName w5 VYNInvoiceMain -> yes",
                               "load w5 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w5",
                           }));
    EXPECT_EQ(toolkit.window(4)->frame(), (Rect{{100, 300}, {1200, 800}}));
}

TEST_F(Windows, ASavedFrameWhoseTitleBarIsOnNoScreenIsDroppedAndTheWindowCentred) {
    toolkit.savedFrames["VYNInvoiceMain"] = {{3000, 200}, {1440, 948}}; // a screen now gone
    openWindows(1);
    EXPECT_EQ(toolkit.log, (Log{
                               "makeWindow w1",
                               "setFrameAutosaveName w1 VYNInvoiceMain",
                               "setFrameUsingName w1 VYNInvoiceMain -> yes",
                               "setFrame w1 (0,0 1440x948)",
                               "center w1",
                               "load w1 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w1",
                           }));
    EXPECT_EQ(toolkit.savedFrames["VYNInvoiceMain"], (Rect{{560, 246}, {1440, 948}}));

    // Saved larger than this screen, on one that is gone: the window's own size, fitted to
    // this screen, not the saved size only moved to its centre.
    RecordedShell laptop;
    laptop.toolkit.screens = {{{0, 0}, {1280, 720}}};
    laptop.toolkit.workAreas = {{{0, 0}, {1280, 720}}};
    laptop.toolkit.savedFrames["VYNInvoiceMain"] = {{3000, 200}, {2400, 1300}};
    laptop.openWindows(1);
    EXPECT_EQ(laptop.toolkit.log, (Log{
                                      "makeWindow w1",
                                      "setFrameAutosaveName w1 VYNInvoiceMain",
                                      "setFrameUsingName w1 VYNInvoiceMain -> yes",
                                      "setFrame w1 (0,0 1440x948)",
                                      "setFrame w1 (0,0 1280x720)",
                                      "center w1",
                                      "load w1 http://127.0.0.1:47900/",
                                      "makeKeyAndOrderFront w1",
                                  }));
    EXPECT_EQ(laptop.toolkit.window(0)->frame(), (Rect{{0, 0}, {1280, 720}}));
}

TEST_F(Windows, CascadeGoesDownTheScreenInTheToolkitsOwnCoordinates) {
    toolkit.yUp = false;
    openWindows(2);
    EXPECT_EQ(toolkit.window(1)->frame().origin, (Point{588, 274}));
    EXPECT_EQ(cascadeOrigin({10, 500}, true), (Point{38, 472}));
    EXPECT_EQ(cascadeOrigin({10, 500}, false), (Point{38, 528}));
}

TEST(WindowPlacement, ATitleBarCountsWhenAnyPartOfItLiesOnAScreen) {
    const std::vector<Rect> screens{{{0, 0}, {2560, 1440}}, {{2560, 0}, {1920, 1080}}};
    const Size size{1440, 948};
    struct Case {
        const char* what;
        Rect frame;
        bool yUp;
        bool onScreen;
    } cases[] = {
        {"on the main screen", {{560, 246}, size}, true, true},
        {"on the second screen", {{3000, 100}, size}, true, true},
        {"right of every screen", {{4480, 100}, size}, true, false},
        {"partly left of the main screen", {{-1000, 100}, size}, true, true},
        {"body on screen, title bar above the top (y up)", {{100, 1000}, size}, true, false},
        {"title bar just reaching the top (y up)", {{100, 500}, size}, true, true},
        {"below every screen", {{100, -2000}, size}, true, false},
        {"title bar at the top edge (y down)", {{100, -10}, size}, false, true},
        {"title bar above the top edge (y down)", {{100, -100}, size}, false, false},
        {"second screen is shorter: title bar below it (y down)",
         {{3000, 1200}, size},
         false,
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleBarOnAnyScreen(c.frame, screens, c.yUp), c.onScreen) << c.what;
    EXPECT_FALSE(titleBarOnAnyScreen({{0, 0}, size}, {}, true)) << "no screen at all";
}

TEST(WindowPlacement, AFrameIsFittedIntoTheWorkAreaAsLargeAsItGoes) {
    const Size minSize{980, 640};
    const Rect laptop{{0, 0}, {1366, 768}};
    const Rect belowTopPanel{{0, 27}, {1280, 693}}; // 1280 x 720 with a 27 point panel
    const Rect rightScreen{{1920, 0}, {1400, 900}};
    const Rect tiny{{0, 0}, {800, 600}};
    struct Case {
        const char* what;
        Rect frame;
        Rect area;
        Rect fitted;
    } cases[] = {
        {"fits: unchanged", {{100, 50}, {1000, 700}}, laptop, {{100, 50}, {1000, 700}}},
        {"too wide and tall: the whole area", {{0, 0}, {1440, 948}}, laptop, {{0, 0}, {1366, 768}}},
        {"too tall only: full height, x kept",
         {{200, 0}, {1000, 948}},
         laptop,
         {{200, 0}, {1000, 768}}},
        {"fits but hangs off the right and bottom: moved in",
         {{900, 400}, {1000, 700}},
         laptop,
         {{366, 68}, {1000, 700}}},
        {"fits but starts left of and above the area: moved in",
         {{-50, -20}, {1000, 700}},
         belowTopPanel,
         {{0, 27}, {1000, 693}}},
        {"a work area that does not start at the screen's corner",
         {{0, 0}, {1440, 948}},
         belowTopPanel,
         {{0, 27}, {1280, 693}}},
        {"on a screen right of the main one",
         {{3000, 100}, {1440, 948}},
         rightScreen,
         {{1920, 0}, {1400, 900}}},
        {"smaller than the minimum: grown to it",
         {{10, 10}, {600, 400}},
         laptop,
         {{10, 10}, {980, 640}}},
        {"a screen below the minimum: the whole screen",
         {{0, 0}, {1440, 948}},
         tiny,
         {{0, 0}, {800, 600}}},
        {"no area at all: unchanged", {{5, 5}, {1440, 948}}, {}, {{5, 5}, {1440, 948}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(fitFrameInWorkArea(c.frame, c.area, minSize)), describe(c.fitted))
            << c.what;
    EXPECT_EQ(minSizeInWorkArea(minSize, laptop), minSize);
    EXPECT_EQ(minSizeInWorkArea(minSize, tiny), (Size{800, 600}));
    EXPECT_EQ(minSizeInWorkArea(minSize, {{0, 0}, {1024, 600}}), (Size{980, 600}));
}

TEST(WindowPlacement, AFrameBelongsToTheWorkAreaItOverlapsMost) {
    const std::vector<Rect> areas{{{0, 0}, {1920, 1050}}, {{1920, 0}, {1280, 720}}};
    EXPECT_EQ(workAreaFor({{100, 100}, {800, 600}}, areas), areas[0]);
    EXPECT_EQ(workAreaFor({{1800, 100}, {800, 600}}, areas), areas[1]);
    EXPECT_EQ(workAreaFor({{5000, 5000}, {800, 600}}, areas), areas[0]) << "on no screen";
    EXPECT_EQ(workAreaFor({{0, 0}, {800, 600}}, {}), std::nullopt);
}

TEST_F(Windows, TheFirstWindowFitsASmallScreenAndASavedFrameIsClampedToIt) {
    toolkit.yUp = false;
    toolkit.screens = {{{0, 0}, {1280, 720}}};
    toolkit.workAreas = {{{0, 0}, {1280, 720}}};
    openWindows(2);
    EXPECT_EQ(toolkit.log, (Log{
                               "makeWindow w1",
                               "setFrameAutosaveName w1 VYNInvoiceMain",
                               "setFrameUsingName w1 VYNInvoiceMain -> no",
                               "setFrame w1 (0,0 1280x720)",
                               "center w1",
                               "load w1 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w1",
                               // The cascade is left as it is: only the first window fits.
                               "makeWindow w2",
                               "setFrameOrigin w2 (28,28)",
                               "load w2 http://127.0.0.1:47900/",
                               "makeKeyAndOrderFront w2",
                           }));
    EXPECT_EQ(toolkit.window(0)->frame(), (Rect{{0, 0}, {1280, 720}}));

    // Saved on a larger screen; now half of it hangs off this one.
    RecordedShell again;
    again.toolkit.yUp = false;
    again.toolkit.screens = {{{0, 0}, {1024, 600}}};
    again.toolkit.workAreas = {{{0, 24}, {1024, 576}}};
    again.toolkit.savedFrames["VYNInvoiceMain"] = {{300, 200}, {1200, 800}};
    again.openWindows(1);
    EXPECT_EQ(again.toolkit.log, (Log{
                                     "makeWindow w1",
                                     "setFrameAutosaveName w1 VYNInvoiceMain",
                                     "setFrameUsingName w1 VYNInvoiceMain -> yes",
                                     "setMinSize w1 980x576",
                                     "setFrame w1 (0,24 1024x576)",
                                     "load w1 http://127.0.0.1:47900/",
                                     "makeKeyAndOrderFront w1",
                                 }));
}

TEST_F(Windows, ReopenRestoresTheFirstMiniaturisedWindowOrOpensOneOnTheStartPage) {
    // `visible` is the toolkit's word: AppKit's counts miniaturised windows as visible. The
    // toolkit goes on with its own handling only when a window really shows.
    struct Case {
        const char* what;
        int windows;
        std::vector<bool> miniaturized;
        bool visible;
        Log expected;
        bool toolkitGoesOn;
    } cases[] = {
        {"a visible window: nothing changes", 2, {true, false}, true, {}, true},
        {"two miniaturised, none visible: only the first opened comes back",
         2,
         {true, true},
         false,
         {"deminiaturize w1"},
         false},
        {"two miniaturised, which AppKit calls visible: the same",
         2,
         {true, true},
         true,
         {"deminiaturize w1"},
         false},
        {"the second is the first miniaturised",
         3,
         {false, true, true},
         false,
         {"deminiaturize w2"},
         false},
        {"no window at all: a new one on the start page",
         0,
         {},
         false,
         {"makeWindow w1", "setFrameAutosaveName w1 VYNInvoiceMain",
          "setFrameUsingName w1 VYNInvoiceMain -> no", "center w1",
          "load w1 http://127.0.0.1:47900/", "makeKeyAndOrderFront w1"},
         false},
    };
    for (const Case& c : cases) {
        RecordedShell fresh;
        fresh.openWindows(c.windows);
        for (std::size_t i = 0; i < c.miniaturized.size(); ++i)
            fresh.toolkit.window(i)->miniaturized = c.miniaturized[i];
        fresh.toolkit.log.clear();
        EXPECT_EQ(fresh.shell.applicationShouldHandleReopen(c.visible), c.toolkitGoesOn) << c.what;
        EXPECT_EQ(fresh.toolkit.log, c.expected) << c.what;
    }
}

TEST_F(Windows, ClosingAWindowReleasesOnlyItsOwnHandlerAndTheApplicationKeepsRunning) {
    openWindows(2);
    const auto second = toolkit.window(1);
    toolkit.log.clear();
    shell.windowWillClose(*toolkit.window(0));
    EXPECT_EQ(toolkit.log, (Log{"removeScriptMessageHandler w1 vyn"}));
    EXPECT_EQ(shell.windows(), (std::vector<std::shared_ptr<Window>>{second}));

    shell.windowWillClose(*second);
    EXPECT_TRUE(shell.windows().empty());
    EXPECT_FALSE(shell.applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_EQ(quits, 0);
}

TEST_F(Windows, ReloadActsOnlyOnAKeyWindowOfTheShell) {
    openWindows(2);
    struct Case {
        const char* what;
        std::shared_ptr<Window> key;
        Log expected;
    } cases[] = {
        {"the shell's window", toolkit.window(0), {"reload w1"}},
        {"the About panel", toolkit.foreignWindow("about"), {}},
        {"no key window", nullptr, {}},
    };
    for (const Case& c : cases) {
        toolkit.key = c.key;
        toolkit.log.clear();
        shell.perform(MenuAction::reloadPage);
        EXPECT_EQ(toolkit.log, c.expected) << c.what;
    }
}

TEST_F(Windows, AnEndedContentProcessReloadsItsOwnPageEveryTime) {
    openWindows(2);
    toolkit.log.clear();
    shell.webContentProcessDidTerminate(*toolkit.window(1)->webView());
    shell.webContentProcessDidTerminate(*toolkit.window(1)->webView());
    EXPECT_EQ(toolkit.log, (Log{"reload w2", "reload w2"}));
}

TEST_F(Windows, MenuActionsAimedAtTheShellWorkWithoutAnyWindow) {
    shell.perform(MenuAction::newWindow);
    EXPECT_EQ(toolkit.log.at(4), "load w1 http://127.0.0.1:47900/");
    toolkit.log.clear();

    shell.perform(MenuAction::showAbout);
    EXPECT_EQ(toolkit.log, (Log{"showAboutPanel", "activate"}));
    EXPECT_EQ(toolkit.aboutPanels.at(0), aboutPanel(interfaceLanguage()));
    toolkit.log.clear();

    for (MenuAction answeredByTheToolkit : {MenuAction::terminate, MenuAction::performClose,
                                            MenuAction::copy, MenuAction::toggleFullScreen})
        shell.perform(answeredByTheToolkit);
    EXPECT_TRUE(toolkit.log.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(Windows, LaunchingOpensTheStartPageThenComesToTheFront) {
    shell.applicationDidFinishLaunching();
    EXPECT_EQ(toolkit.log.back(), "activate");
    // The first window is shown before the starting window goes, so something always shows.
    EXPECT_EQ(toolkit.log.at(toolkit.log.size() - 2), "closeStartingWindow");
    EXPECT_EQ(toolkit.log.at(toolkit.log.size() - 3), "makeKeyAndOrderFront w1");
    EXPECT_EQ(toolkit.log.at(4), "load w1 http://127.0.0.1:47900/");
}

TEST_F(Windows, TerminatingTellsTheLauncherExactlyOnce) {
    shell.applicationWillTerminate();
    shell.applicationWillTerminate();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace vyn::shell::testing
