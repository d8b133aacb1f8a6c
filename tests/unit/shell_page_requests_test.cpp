#include "shell/page_dialogs.hpp"
#include "shell/print_bridge.hpp"

#include "shell_recording_toolkit.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyn::shell::testing {
namespace {

using Log = std::vector<std::string>;

const std::string kCancel = vynIsRomanian() ? "Renunță" : "Cancel";

struct PageRequests : ::testing::Test, RecordedShell {
    void SetUp() override {
        openWindows(2);
        toolkit.log.clear();
    }
    WebView& view(std::size_t i) { return *toolkit.window(i)->webView(); }
};

TEST_F(PageRequests, AlertIsASheetOnTheAskingWindowAndThePageWaitsUntilOK) {
    int answered = 0;
    shell.runJavaScriptAlertPanel(view(1), "Saved.", [&] { ++answered; });
    EXPECT_EQ(toolkit.log, (Log{"beginAlertSheet w2"}));
    EXPECT_EQ(
        toolkit.alerts.at(0),
        (AlertSpec{
            AlertStyle::standard, "VYN Invoice", "Saved.", {"OK"}, std::nullopt, std::nullopt}));
    EXPECT_EQ(answered, 0);

    // Another window's page can still ask while the first sheet is open.
    shell.runJavaScriptAlertPanel(view(0), "Other.", [] {});
    EXPECT_EQ(toolkit.log.back(), "beginAlertSheet w1");

    toolkit.endAlertSheet({0, ""});
    EXPECT_EQ(answered, 1);
}

TEST_F(PageRequests, ConfirmAnswersTrueOnlyForOK) {
    struct Case {
        AlertOutcome outcome;
        bool answer;
    } cases[] = {{{0, ""}, true}, {{1, ""}, false}, {{std::nullopt, ""}, false}};
    for (const Case& c : cases) {
        std::optional<bool> answer;
        shell.runJavaScriptConfirmPanel(view(0), "Delete invoice 12?", [&](bool a) { answer = a; });
        EXPECT_FALSE(answer.has_value());
        toolkit.endAlertSheet(c.outcome);
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(toolkit.alerts.at(0), (AlertSpec{AlertStyle::standard,
                                               "VYN Invoice",
                                               "Delete invoice 12?",
                                               {"OK", kCancel},
                                               std::nullopt,
                                               1u}));
}

TEST_F(PageRequests, PromptAnswersTheFieldOnOKAndNullOtherwise) {
    struct Case {
        const char* what;
        std::optional<std::string> defaultText;
        AlertOutcome outcome;
        std::optional<std::string> answer;
    } cases[] = {
        {"OK with typed text", "12", {0, "13"}, "13"},
        {"OK on an empty field", std::nullopt, {0, ""}, ""},
        {"the second button", "12", {1, "13"}, std::nullopt},
        {"ended otherwise", "12", {std::nullopt, "12"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::optional<std::string>> answer;
        shell.runJavaScriptTextInputPanel(view(0), "Quantity", c.defaultText,
                                          [&](std::optional<std::string> a) { answer = a; });
        const AlertSpec& shown = toolkit.alerts.back();
        EXPECT_EQ(shown, (AlertSpec{AlertStyle::standard,
                                    "VYN Invoice",
                                    "Quantity",
                                    {"OK", kCancel},
                                    AlertTextField{{320, 24}, c.defaultText.value_or("")},
                                    1u}))
            << c.what;
        toolkit.endAlertSheet(c.outcome);
        ASSERT_TRUE(answer.has_value()) << c.what;
        EXPECT_EQ(*answer, c.answer) << c.what;
    }
}

TEST(PageDialogs, TheSecondButtonIsLocalizedAndOKIsNot) {
    EXPECT_EQ(pageConfirm("T", "m", Language::English).buttons,
              (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(pageConfirm("T", "m", Language::Romanian).buttons,
              (std::vector<std::string>{"OK", "Renunță"}));
    EXPECT_EQ(pagePrompt("T", "m", std::nullopt, Language::Romanian).buttons,
              (std::vector<std::string>{"OK", "Renunță"}));
    EXPECT_EQ(pageAlert("T", "m").buttons, (std::vector<std::string>{"OK"}));
    // Escape presses the second button in both languages; an alert has nothing to cancel.
    EXPECT_EQ(pageConfirm("T", "m", Language::Romanian).cancelButton, 1u);
    EXPECT_EQ(pagePrompt("T", "m", std::nullopt, Language::Romanian).cancelButton, 1u);
    EXPECT_EQ(pageAlert("T", "m").cancelButton, std::nullopt);
}

TEST_F(PageRequests, TheFileChooserTakesFilesOnlyAndSeveralOnlyWhenThePageDoes) {
    for (bool multiple : {true, false}) {
        ChosenFiles answer{{"unset"}};
        shell.runOpenPanel(view(0), multiple, [&](ChosenFiles files) { answer = files; });
        EXPECT_EQ(toolkit.openPanels.back(), (OpenPanelSpec{multiple, true, false}));
        toolkit.endOpenPanel(
            std::vector<std::filesystem::path>{"/home/ana/a.pdf", "/home/ana/b.pdf"});
        EXPECT_EQ(answer, (ChosenFiles{{"/home/ana/a.pdf", "/home/ana/b.pdf"}}));
    }
    ChosenFiles answer{{"unset"}};
    shell.runOpenPanel(view(1), false, [&](ChosenFiles files) { answer = files; });
    EXPECT_EQ(toolkit.log.back(), "beginOpenPanelSheet w2");
    toolkit.endOpenPanel(std::nullopt);
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(PageRequests, AWebViewWithoutAWindowGetsDismissedAnswersAtOnce) {
    RecordingWebView orphan(toolkit, "orphan", webViewSettings());
    int alerts = 0;
    std::optional<bool> confirmed;
    std::optional<std::optional<std::string>> prompted;
    ChosenFiles files{{"unset"}};
    shell.runJavaScriptAlertPanel(orphan, "a", [&] { ++alerts; });
    shell.runJavaScriptConfirmPanel(orphan, "c", [&](bool a) { confirmed = a; });
    shell.runJavaScriptTextInputPanel(orphan, "p", "x", [&](auto a) { prompted = a; });
    shell.runOpenPanel(orphan, true, [&](ChosenFiles f) { files = f; });
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(confirmed, false);
    EXPECT_EQ(prompted, std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
    EXPECT_EQ(files, std::nullopt);
    EXPECT_EQ(toolkit.openSheets(), 0u);
}

TEST(PrintBridge, OnlyADictionaryOfTypePrintPrintsAndItsStringTitleNamesTheJob) {
    struct Case {
        const char* body;
        std::optional<std::string> jobTitle; // none: nothing prints
    } cases[] = {
        {R"({"type":"print","title":"Factura 12"})", "Factura 12"},
        {R"({"type":"print","title":""})", ""},
        {R"({"type":"print"})", "VYN Invoice"},
        {R"({"type":"print","title":7})", "VYN Invoice"},
        {R"({"type":"print","title":null})", "VYN Invoice"},
        {R"({"title":"x","type":"print","extra":[1]})", "x"},
        {R"("print")", std::nullopt},
        {R"(["print"])", std::nullopt},
        {R"(42)", std::nullopt},
        {R"(null)", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"type":"Print"})", std::nullopt},
        {R"({"type":"print "})", std::nullopt},
        {R"({"type":1})", std::nullopt},
        {R"({"type":["print"]})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto job = printJobFor(boost::json::parse(c.body), "VYN Invoice");
        EXPECT_EQ(job ? std::optional(job->jobTitle) : std::nullopt, c.jobTitle) << c.body;
    }
}

TEST_F(PageRequests, APrintMessagePrintsTheWholeWebViewThatCarriesIt) {
    shell.didReceiveScriptMessage(
        {boost::json::parse(R"({"type":"print","title":"Factura 12"})"), &view(1)});
    EXPECT_EQ(toolkit.log, (Log{"print w2"}));
    EXPECT_EQ(toolkit.printJobs.at(0),
              (PrintJob{Pagination::fit, Pagination::automatic, false, PageMargins{18, 18, 18, 18},
                        true, true, "Factura 12", Rect{{0, 0}, {1440, 920}}}));

    toolkit.log.clear();
    shell.didReceiveScriptMessage({boost::json::parse(R"({"type":"print"})"), nullptr});
    shell.didReceiveScriptMessage({boost::json::parse(R"({"type":"other"})"), &view(0)});
    EXPECT_TRUE(toolkit.log.empty());
}

} // namespace
} // namespace vyn::shell::testing
