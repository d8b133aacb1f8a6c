// The About dialog's credits as markup: sizes, weight, the secondary colour, and text that
// can never be read as markup.
#include "shell/gtk/mapping/about_markup.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vyn::shell;
using vyn::shell::gtk::creditsMarkup;

TEST(GtkAboutMarkup, RunsKeepTheirStyles) {
    const std::vector<TextRun> runs{{"Created by\n", 11, false, TextColour::secondaryLabel},
                                    {"VYNSOFT\n\n", 12, true, TextColour::label}};
    EXPECT_EQ(creditsMarkup(runs), "<span size=\"11264\" alpha=\"55%\">Created by\n</span>"
                                   "<span size=\"12288\" weight=\"bold\">VYNSOFT\n\n</span>");
}

TEST(GtkAboutMarkup, TextIsEscaped) {
    const std::vector<TextRun> runs{{"<b>A & 'B' \"C\"</b>", 11, false, TextColour::label}};
    EXPECT_EQ(creditsMarkup(runs), "<span size=\"11264\">&lt;b&gt;A &amp; &apos;B&apos; "
                                   "&quot;C&quot;&lt;/b&gt;</span>");
}

TEST(GtkAboutMarkup, TheShellsCreditsMakeThreeSpans) {
    const std::string markup = creditsMarkup(aboutPanel(Language::English).credits);
    std::size_t spans = 0;
    for (std::size_t at = markup.find("<span"); at != std::string::npos;
         at = markup.find("<span", at + 1))
        ++spans;
    EXPECT_EQ(spans, 3u);
    EXPECT_NE(markup.find("VYNSOFT"), std::string::npos);
}

} // namespace
