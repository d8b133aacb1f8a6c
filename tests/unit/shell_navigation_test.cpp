#include "shell/internal_address.hpp"
#include "shell/navigation_policy.hpp"

#include "shell_recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyn::shell {
namespace {

using Url = std::optional<std::string>;

TEST(InternalAddress, OwnHostsAndPageMadeSchemesAreInternal) {
    struct Case {
        Url url;
        bool internal;
    } cases[] = {
        {std::nullopt, false},
        {"about:blank", true},
        {"ABOUT:srcdoc", true},
        {"blob:http://127.0.0.1:47900/0f3a-77", true},
        {"data:text/html,<b>hi</b>", true},
        {"Data:text/plain,x", true},
        {"http://127.0.0.1:47900/", true},
        {"http://127.0.0.1:8080/other", true},
        {"https://localhost/", true},
        {"ws://localhost:5000/socket", true},
        {"http://localhost:47900/a|b?q=^", true},
        {"http://127.0.0.1:47900/#a#b", true},
        {"http://LOCALHOST/", false},
        {"http://localhost./", false},
        {"http://[::1]:47900/", false},
        {"http://127.0.0.2/", false},
        {"file:///Users/ana/factura.pdf", false},
        {"https://example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1.example.com:47900/", false},
        {"http://localhost.example.com/", false},
        {"http://localhost@example.com/", false},
        {"mailto:ana@localhost", false},
        {"", false},
        {"not an address", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInternalAddress(c.url), c.internal) << c.url.value_or("(none)");
}

TEST(NavigationPolicy, ActionsStayDownloadOrGoToTheSystemWhenItMayOpenThem) {
    using enum TargetFrame;
    using enum NavigationPolicy;
    struct Case {
        Url url;
        TargetFrame target;
        bool download;
        ActionDecision decision;
    } cases[] = {
        {"https://example.com/f.pdf", main, true, {download, std::nullopt}},
        {"blob:http://127.0.0.1:47900/x", sub, true, {download, std::nullopt}},
        {"data:text/csv,a", none, true, {download, std::nullopt}},
        {"http://127.0.0.1:47900/facturi", main, false, {allow, std::nullopt}},
        {"http://localhost:3000/", sub, false, {allow, std::nullopt}},
        {"http://127.0.0.1:47900/doc", none, false, {allow, std::nullopt}},
        {"about:blank", main, false, {allow, std::nullopt}},
        {"https://example.com/", main, false, {cancel, "https://example.com/"}},
        {"https://example.com/", none, false, {cancel, "https://example.com/"}},
        {"HTTP://example.com/", main, false, {cancel, "HTTP://example.com/"}},
        {"https://maps.example.com/", sub, false, {allow, std::nullopt}},
        {"mailto:ana@example.com", main, false, {cancel, "mailto:ana@example.com"}},
        {"tel:+40212345678", main, false, {cancel, "tel:+40212345678"}},
        {"file:///etc/passwd", main, false, {cancel, std::nullopt}},
        {"javascript:alert(1)", none, false, {cancel, std::nullopt}},
        {"vnc://10.0.0.5", main, false, {cancel, std::nullopt}},
        {"http://[::1]:47900/", main, false, {cancel, "http://[::1]:47900/"}},
        {"http://127.0.0.1.example.com/", main, false, {cancel, "http://127.0.0.1.example.com/"}},
        {std::nullopt, main, false, {cancel, std::nullopt}},
        {std::nullopt, sub, false, {allow, std::nullopt}},
    };
    for (const Case& c : cases) {
        const auto decision = decideNavigationAction({c.url, c.target, c.download});
        EXPECT_EQ(decision, c.decision)
            << c.url.value_or("(none)") << " frame " << static_cast<int>(c.target);
    }
}

TEST(NavigationPolicy, NewWindowRequestsOpenApplicationPagesAndHandOverTheRest) {
    using enum PopUpEffect;
    struct Case {
        Url url;
        PopUpDecision decision;
    } cases[] = {
        {"http://127.0.0.1:47900/doc?id=7&auto=1",
         {openWindow, "http://127.0.0.1:47900/doc?id=7&auto=1"}},
        {"http://localhost:47900/x", {openWindow, "http://localhost:47900/x"}},
        {"blob:http://127.0.0.1:47900/0f3a", {openWindow, "blob:http://127.0.0.1:47900/0f3a"}},
        {"https://example.com/", {openExternally, "https://example.com/"}},
        {"mailto:ana@example.com", {openExternally, "mailto:ana@example.com"}},
        {"about:srcdoc", {nothing, ""}},
        {"file:///Users/ana/x.html", {nothing, ""}},
        {"myapp://open", {nothing, ""}},
        {std::nullopt, {nothing, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decidePopUp(c.url), c.decision) << c.url.value_or("(none)");
}

TEST(NavigationPolicy, AttachmentsAndUnshowableTypesBecomeDownloadsAndNothingIsCancelled) {
    using enum NavigationPolicy;
    struct Case {
        bool http;
        std::optional<std::string> disposition;
        bool canShow;
        NavigationPolicy policy;
    } cases[] = {
        {true, "attachment; filename=\"factura.pdf\"", true, download},
        {true, "ATTACHMENT", true, download},
        {true, "Attachment;filename=x.csv", true, download},
        {true, "inline; filename=\"factura.pdf\"", true, allow},
        {true, "inline", false, download},
        {true, std::nullopt, false, download},
        {true, std::nullopt, true, allow},
        {true, "", true, allow},
        {false, "attachment", true, allow},
        {false, std::nullopt, false, download},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideNavigationResponse({c.http, c.disposition, c.canShow}), c.policy)
            << c.disposition.value_or("(none)") << " http " << c.http << " canShow " << c.canShow;
}

using testing::RecordedShell;
using Log = std::vector<std::string>;

TEST(ShellNavigation, ExternalLinksGoToTheSystemAndTheWindowStays) {
    RecordedShell app;
    app.openWindows(1);
    app.toolkit.log.clear();
    EXPECT_EQ(app.shell.decidePolicyForNavigationAction(
                  {"https://example.com/", TargetFrame::main, false}),
              NavigationPolicy::cancel);
    EXPECT_EQ(
        app.shell.decidePolicyForNavigationAction({"file:///etc/passwd", TargetFrame::main, false}),
        NavigationPolicy::cancel);
    EXPECT_EQ(app.shell.decidePolicyForNavigationAction(
                  {"http://127.0.0.1:47900/a", TargetFrame::main, false}),
              NavigationPolicy::allow);
    EXPECT_EQ(app.toolkit.log, (Log{"openURL https://example.com/"}));
}

TEST(ShellNavigation, APageRequestedWindowIsAnOrdinaryCascadedWindow) {
    RecordedShell app;
    app.openWindows(1);
    app.toolkit.log.clear();
    app.shell.createWebView({"http://127.0.0.1:47900/doc?auto=1", TargetFrame::none, false});
    app.shell.createWebView({"https://example.com/", TargetFrame::none, false});
    app.shell.createWebView({"about:blank", TargetFrame::none, false});
    EXPECT_EQ(app.toolkit.log, (Log{
                                   "makeWindow w2",
                                   "setFrameOrigin w2 (588,218)",
                                   "load w2 http://127.0.0.1:47900/doc?auto=1",
                                   "makeKeyAndOrderFront w2",
                                   "openURL https://example.com/",
                               }));
    EXPECT_EQ(app.toolkit.window(1)->settings(), app.toolkit.window(0)->settings());
    EXPECT_EQ(app.shell.windows().size(), 2u);
}

} // namespace
} // namespace vyn::shell
