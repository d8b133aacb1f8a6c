#include "shell/about_panel.hpp"
#include "shell/localized.hpp"
#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vyn::shell {
namespace {

struct Row {
    std::size_t menu;
    std::string english; // "-" for a separator
    std::string romanian;
    std::string key;
    std::uint64_t modifiers;
    std::string selector;
    bool targetsShell;
    friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.menu << " '" << row.english << "'/'" << row.romanian << "' key '" << row.key
               << "' mask " << std::hex << row.modifiers << std::dec << ' ' << row.selector
               << (row.targetsShell ? " -> shell" : "");
}

const Row kSeparator0{0, "-", "-", "", 0, "", false};
const Row kSeparator2{2, "-", "-", "", 0, "", false};
const Row kSeparator4{4, "-", "-", "", 0, "", false};

// Every item of the menu bar, as the application's users know it.
const std::vector<Row> kExpectedItems{
    {0, "About VYN Invoice", "Despre VYN Invoice", "", 0, "showAbout:", true},
    kSeparator0,
    {0, "Hide VYN Invoice", "Ascunde VYN Invoice", "h", 0, "hide:", false},
    {0, "Hide Others", "Ascunde celelalte", "h", 0x180000, "hideOtherApplications:", false},
    {0, "Show All", "Arată tot", "", 0, "unhideAllApplications:", false},
    kSeparator0,
    {0, "Quit VYN Invoice", "Ieși din VYN Invoice", "q", 0, "terminate:", false},
    {1, "New Window", "Fereastră nouă", "n", 0, "newWindow:", true},
    {1, "Close Window", "Închide fereastra", "w", 0, "performClose:", false},
    {2, "Undo", "Anulează", "z", 0, "undo:", false},
    {2, "Redo", "Refă", "Z", 0, "redo:", false},
    kSeparator2,
    {2, "Cut", "Taie", "x", 0, "cut:", false},
    {2, "Copy", "Copiază", "c", 0, "copy:", false},
    {2, "Paste", "Lipește", "v", 0, "paste:", false},
    {2, "Select All", "Selectează tot", "a", 0, "selectAll:", false},
    {3, "Reload", "Reîncarcă", "r", 0, "reloadPage:", true},
    {3, "Enter Full Screen", "Ecran complet", "f", 0x140000, "toggleFullScreen:", false},
    {4, "Minimize", "Minimizează", "m", 0, "performMiniaturize:", false},
    {4, "Zoom", "Zoom", "", 0, "performZoom:", false},
    kSeparator4,
    {4, "Bring All to Front", "Adu toate în față", "", 0, "arrangeInFront:", false},
};

std::vector<Row> rowsOf(const MainMenu& bar, Language language) {
    std::vector<Row> rows;
    for (std::size_t m = 0; m < bar.menus.size(); ++m) {
        for (const MenuItem& item : bar.menus[m].items) {
            if (item.isSeparator) {
                rows.push_back({m, "-", "-", "", 0, "", false});
                continue;
            }
            Row row{m,
                    "",
                    "",
                    item.keyEquivalent,
                    item.modifierMask,
                    std::string(selectorName(item.action)),
                    item.target == MenuTarget::shell};
            (language == Language::English ? row.english : row.romanian) = item.title;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<Row> expectedIn(Language language) {
    std::vector<Row> rows = kExpectedItems;
    for (Row& row : rows) {
        if (row.english == "-") continue;
        (language == Language::English ? row.romanian : row.english).clear();
    }
    return rows;
}

TEST(MainMenu, HoldsExactlyTheFiveMenusAndTheirItemsInBothLanguages) {
    const std::vector<std::string> english{"VYN Invoice", "File", "Edit", "View", "Window"};
    const std::vector<std::string> romanian{"VYN Invoice", "Fișier", "Editare", "Vizualizare",
                                            "Fereastră"};
    for (Language language : {Language::English, Language::Romanian}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Romanian");
        const MainMenu bar = mainMenu("VYN Invoice", language);
        std::vector<std::string> titles;
        for (const Menu& menu : bar.menus)
            titles.push_back(menu.title);
        EXPECT_EQ(titles, language == Language::English ? english : romanian);
        EXPECT_EQ(bar.windowsMenu, 4u);
        EXPECT_EQ(rowsOf(bar, language), expectedIn(language));
    }
}

TEST(MainMenu, TheApplicationTitleNamesTheApplicationMenuAndThreeOfItsItems) {
    const MainMenu bar = mainMenu("Facturare", Language::English);
    const Menu& app = bar.menus.at(0);
    EXPECT_EQ(app.title, "Facturare");
    EXPECT_EQ(app.items.at(0).title, "About Facturare");
    EXPECT_EQ(app.items.at(2).title, "Hide Facturare");
    EXPECT_EQ(app.items.at(6).title, "Quit Facturare");
}

TEST(MainMenu, KeyCombinationsSpellOutTheDefaultCommandAndTheShiftOfAnUpperCaseKey) {
    const MainMenu bar = mainMenu("VYN Invoice", Language::English);
    struct Case {
        std::size_t menu, item;
        std::optional<KeyCombination> keys;
    } cases[] = {
        {0, 0, std::nullopt},                                             // About
        {0, 2, KeyCombination{'h', kModifierCommand}},                    // Hide
        {0, 3, KeyCombination{'h', kModifierOption | kModifierCommand}},  // Hide Others
        {0, 6, KeyCombination{'q', kModifierCommand}},                    // Quit
        {2, 1, KeyCombination{'z', kModifierShift | kModifierCommand}},   // Redo
        {3, 1, KeyCombination{'f', kModifierControl | kModifierCommand}}, // Full screen
        {4, 1, std::nullopt},                                             // Zoom
    };
    for (const Case& c : cases) {
        const MenuItem& item = bar.menus.at(c.menu).items.at(c.item);
        EXPECT_EQ(keyCombination(item), c.keys) << item.title;
    }
    EXPECT_EQ(kModifierShift | kModifierCommand, 0x120000u);
}

TEST(AboutPanel, CreditsHaveThreeCentredRunsAndTheDescriptionIsEnglishOnly) {
    const TextRun plainCreated{"Created by\n", 11, false, TextColour::secondaryLabel};
    const TextRun maker{"VYNSOFT\n\n", 12, true, TextColour::label};
    const TextRun description{
        "Invoicing, payments, stock and business management for UK and US businesses.", 11, false,
        TextColour::secondaryLabel};
    const AboutPanel english = aboutPanel(Language::English);
    EXPECT_EQ(english.credits, (std::vector<TextRun>{plainCreated, maker, description}));

    const AboutPanel romanian = aboutPanel(Language::Romanian);
    EXPECT_EQ(romanian.credits,
              (std::vector<TextRun>{{"Creat de\n", 11, false, TextColour::secondaryLabel},
                                    maker,
                                    {"", 11, false, TextColour::secondaryLabel}}));
    EXPECT_FALSE(english.copyright.empty());
    EXPECT_EQ(english.copyright, romanian.copyright);
}

TEST(InterfaceLanguage, EveryPairShowsTheFormOfTheBuildsLanguage) {
    const bool romanian = vynIsRomanian();
    EXPECT_EQ(interfaceLanguage(), romanian ? Language::Romanian : Language::English);
    EXPECT_EQ(vynLocalized("Cancel", "Renunță"), romanian ? "Renunță" : "Cancel");
    EXPECT_EQ(vynLocalized(LocalizedPair{"Download failed", "Descărcarea a eșuat"}),
              romanian ? "Descărcarea a eșuat" : "Download failed");
}

} // namespace
} // namespace vyn::shell
