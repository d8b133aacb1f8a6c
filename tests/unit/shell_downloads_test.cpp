#include "shell/downloads.hpp"

#include "shell_recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyn::shell::testing {
namespace {

using Log = std::vector<std::string>;
using std::filesystem::path;

TEST(DownloadDestination, TheProposedNameIsAPlainFileNameOrFisier) {
    struct Case {
        std::optional<std::string> suggested;
        std::string proposed;
    } cases[] = {
        {"factura 12.pdf", "factura 12.pdf"},
        {std::nullopt, "fisier"},
        {"", "fisier"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"rapoarte/", "fisier"},
        {"..", "fisier"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposedDownloadName(c.suggested), c.proposed) << c.suggested.value_or("(none)");
}

struct Downloads : ::testing::Test, RecordedShell {
    void SetUp() override {
        openWindows(2);
        toolkit.log.clear();
    }
    ChosenDestination answer{path("unset")};
    void decide(WebView* view, std::optional<std::string> suggested) {
        shell.decideDownloadDestination(view, suggested,
                                        [this](ChosenDestination d) { answer = d; });
    }
};

TEST_F(Downloads, ASavePanelOnTheDownloadsWindowStartsInDownloadsAndReplacesOnOK) {
    decide(toolkit.window(0)->webView(), std::nullopt);
    EXPECT_EQ(toolkit.log, (Log{"beginSavePanelSheet w1"}));
    EXPECT_EQ(toolkit.savePanels.at(0), (SavePanelSpec{"fisier", "/home/ana/Downloads", true}));
    EXPECT_EQ(answer, path("unset")) << "nothing is answered before the panel ends";

    toolkit.endSavePanel(path("/home/ana/Downloads/fisier"));
    EXPECT_EQ(toolkit.log,
              (Log{"beginSavePanelSheet w1", "removeItem /home/ana/Downloads/fisier"}));
    EXPECT_EQ(answer, path("/home/ana/Downloads/fisier"));
}

TEST_F(Downloads, CancellingThePanelAnswersNoDestinationAndRemovesNothing) {
    decide(toolkit.window(1)->webView(), "factura.pdf");
    toolkit.endSavePanel(std::nullopt);
    EXPECT_EQ(toolkit.log, (Log{"beginSavePanelSheet w2"}));
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(Downloads, WithoutTheDownloadsWindowThePanelGoesOnTheKeyWindowElseOnItsOwn) {
    toolkit.key = toolkit.window(1);
    decide(nullptr, "a.csv");
    EXPECT_EQ(toolkit.log, (Log{"beginSavePanelSheet w2"}));
    toolkit.endSavePanel(std::nullopt);

    RecordingWebView orphan(toolkit, "orphan", webViewSettings());
    toolkit.key = nullptr;
    toolkit.downloads = std::nullopt;
    toolkit.modalSavePanelAnswers = {path("/tmp/a.csv")};
    toolkit.log.clear();
    decide(&orphan, "a.csv");
    EXPECT_EQ(toolkit.log, (Log{"beginModalSavePanel", "removeItem /tmp/a.csv"}));
    EXPECT_EQ(toolkit.savePanels.back(), (SavePanelSpec{"a.csv", path(), true}));
    EXPECT_EQ(answer, path("/tmp/a.csv"));

    toolkit.log.clear();
    decide(nullptr, "b.csv"); // cancelled, the default answer
    EXPECT_EQ(toolkit.log, (Log{"beginModalSavePanel"}));
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(Downloads, AFailureShowsAnAlertUnlessItIsACancellation) {
    shell.downloadDidFail({-999, "cancelled"});
    EXPECT_TRUE(toolkit.log.empty());

    shell.downloadDidFail({-1009, "The Internet connection appears to be offline."});
    EXPECT_EQ(toolkit.log, (Log{"beginModalAlert"}));
    EXPECT_EQ(toolkit.alerts.at(0),
              (AlertSpec{AlertStyle::standard,
                         vynIsRomanian() ? "Descărcarea a eșuat" : "Download failed",
                         "The Internet connection appears to be offline.",
                         {},
                         std::nullopt,
                         std::nullopt}));
}

TEST(DownloadFailure, TheTitleIsLocalizedInBothLanguages) {
    EXPECT_EQ(downloadFailureAlert({-1, "x"}, Language::English)->messageText, "Download failed");
    EXPECT_EQ(downloadFailureAlert({-1, "x"}, Language::Romanian)->messageText,
              "Descărcarea a eșuat");
    EXPECT_FALSE(downloadFailureAlert({kDownloadCancelledCode, "x"}, Language::Romanian));
}

} // namespace
} // namespace vyn::shell::testing
