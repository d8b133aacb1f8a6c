/*
 * Builds the menu bar as plain data from constant tables, one table per menu, and works out which
 * keys an item really answers to. The main function walks the tables in order, picks each title in
 * the language asked for and adds the application's name where a row wants it. Keys are stored in
 * the tables in a short form, with Command left implied and Shift given by an upper-case letter;
 * the key function expands that form, so read an item's shortcut through it and not from the raw
 * fields.
 */
#include "shell/main_menu.hpp"

#include "base/ascii_case.hpp"

#include <array>
#include <utility>

namespace vyn::shell {
namespace {

// One table line before the language and the application's name are known. The views point at
// string literals, so rows can be constants and are copied into strings only when a menu is built.
struct ItemRow {
    LocalizedPair title; // for the three items that name the application: the leading word
    MenuAction action;
    std::string_view key;
    std::uint64_t modifiers;
    MenuTarget target;
    bool namesApplication = false;
};

constexpr auto kResponder = MenuTarget::firstResponder;
constexpr auto kShell = MenuTarget::shell;

// A row with "Quit" and the application title "Demo" becomes "Quit Demo"; other titles stay as
// they are. The item's values are given by position, so they must follow the order of its fields.
MenuItem itemFrom(const ItemRow& row, std::string_view appTitle, Language language) {
    std::string title(row.title.in(language));
    if (row.namesApplication) title.append(" ").append(appTitle);
    return MenuItem{false,         std::move(title), row.action, std::string(row.key),
                    row.modifiers, row.target};
}

// Only the flag is set; the other fields keep their defaults, so code that reads items should test
// the flag first.
MenuItem separatorItem() {
    MenuItem item;
    item.isSeparator = true;
    return item;
}

// The table's length is part of its type, so the number in each array's declaration has to grow
// with its rows. An empty entry turns into a separator.
template <std::size_t N>
Menu menuFrom(std::string title, const std::array<std::optional<ItemRow>, N>& rows,
              std::string_view appTitle, Language language) {
    Menu menu{std::move(title), {}};
    for (const auto& row : rows)
        menu.items.push_back(row ? itemFrom(*row, appTitle, language) : separatorItem());
    return menu;
}

// An optional without a value, which is how the tables mark a separator.
constexpr std::optional<ItemRow> kSeparator;

// A modifier value of 0 in these rows means Command alone if there is a key, and an empty key
// means no shortcut. Hide Others has to spell out Command beside Option, because a mask that is
// not 0 replaces the default instead of adding to it.
const std::array<std::optional<ItemRow>, 7> kApplicationItems{{
    ItemRow{{"About", "Despre"}, MenuAction::showAbout, "", 0, kShell, true},
    kSeparator,
    ItemRow{{"Hide", "Ascunde"}, MenuAction::hide, "h", 0, kResponder, true},
    ItemRow{{"Hide Others", "Ascunde celelalte"},
            MenuAction::hideOtherApplications,
            "h",
            kModifierOption | kModifierCommand,
            kResponder},
    ItemRow{{"Show All", "Arată tot"}, MenuAction::unhideAllApplications, "", 0, kResponder},
    kSeparator,
    ItemRow{{"Quit", "Ieși din"}, MenuAction::terminate, "q", 0, kResponder, true},
}};

constexpr LocalizedPair kFileTitle{"File", "Fișier"};
const std::array<std::optional<ItemRow>, 2> kFileItems{{
    ItemRow{{"New Window", "Fereastră nouă"}, MenuAction::newWindow, "n", 0, kShell},
    ItemRow{{"Close Window", "Închide fereastra"}, MenuAction::performClose, "w", 0, kResponder},
}};

constexpr LocalizedPair kEditTitle{"Edit", "Editare"};
const std::array<std::optional<ItemRow>, 7> kEditItems{{
    ItemRow{{"Undo", "Anulează"}, MenuAction::undo, "z", 0, kResponder},
    // The upper-case key is what makes this Shift-Command-Z.
    ItemRow{{"Redo", "Refă"}, MenuAction::redo, "Z", 0, kResponder},
    kSeparator,
    ItemRow{{"Cut", "Taie"}, MenuAction::cut, "x", 0, kResponder},
    ItemRow{{"Copy", "Copiază"}, MenuAction::copy, "c", 0, kResponder},
    ItemRow{{"Paste", "Lipește"}, MenuAction::paste, "v", 0, kResponder},
    ItemRow{{"Select All", "Selectează tot"}, MenuAction::selectAll, "a", 0, kResponder},
}};

constexpr LocalizedPair kViewTitle{"View", "Vizualizare"};
const std::array<std::optional<ItemRow>, 2> kViewItems{{
    ItemRow{{"Reload", "Reîncarcă"}, MenuAction::reloadPage, "r", 0, kShell},
    ItemRow{{"Enter Full Screen", "Ecran complet"},
            MenuAction::toggleFullScreen,
            "f",
            kModifierControl | kModifierCommand,
            kResponder},
}};

constexpr LocalizedPair kWindowTitle{"Window", "Fereastră"};
const std::array<std::optional<ItemRow>, 4> kWindowItems{{
    ItemRow{{"Minimize", "Minimizează"}, MenuAction::performMiniaturize, "m", 0, kResponder},
    ItemRow{{"Zoom", "Zoom"}, MenuAction::performZoom, "", 0, kResponder},
    kSeparator,
    ItemRow{
        {"Bring All to Front", "Adu toate în față"}, MenuAction::arrangeInFront, "", 0, kResponder},
}};

} // namespace

std::string_view selectorName(MenuAction action) {
    // There is no default case, so a compiler that checks enum switches can point out an action
    // added without a name here.
    switch (action) {
    case MenuAction::showAbout:
        return "showAbout:";
    case MenuAction::hide:
        return "hide:";
    case MenuAction::hideOtherApplications:
        return "hideOtherApplications:";
    case MenuAction::unhideAllApplications:
        return "unhideAllApplications:";
    case MenuAction::terminate:
        return "terminate:";
    case MenuAction::newWindow:
        return "newWindow:";
    case MenuAction::performClose:
        return "performClose:";
    case MenuAction::undo:
        return "undo:";
    case MenuAction::redo:
        return "redo:";
    case MenuAction::cut:
        return "cut:";
    case MenuAction::copy:
        return "copy:";
    case MenuAction::paste:
        return "paste:";
    case MenuAction::selectAll:
        return "selectAll:";
    case MenuAction::reloadPage:
        return "reloadPage:";
    case MenuAction::toggleFullScreen:
        return "toggleFullScreen:";
    case MenuAction::performMiniaturize:
        return "performMiniaturize:";
    case MenuAction::performZoom:
        return "performZoom:";
    case MenuAction::arrangeInFront:
        return "arrangeInFront:";
    }
    // Reached only for a value outside the cases above, which gets an empty name.
    return {};
}

MainMenu mainMenu(std::string_view appTitle, Language language) {
    MainMenu bar;
    bar.menus.push_back(menuFrom(std::string(appTitle), kApplicationItems, appTitle, language));
    bar.menus.push_back(
        menuFrom(std::string(kFileTitle.in(language)), kFileItems, appTitle, language));
    bar.menus.push_back(
        menuFrom(std::string(kEditTitle.in(language)), kEditItems, appTitle, language));
    bar.menus.push_back(
        menuFrom(std::string(kViewTitle.in(language)), kViewItems, appTitle, language));
    bar.menus.push_back(
        menuFrom(std::string(kWindowTitle.in(language)), kWindowItems, appTitle, language));
    // The Window menu is found by its index, here 4 of five menus. It must be the last one
    // appended before this line; a menu added after it would need the index taken earlier.
    bar.windowsMenu = bar.menus.size() - 1;
    return bar;
}

std::optional<KeyCombination> keyCombination(const MenuItem& item) {
    // Counts bytes, so an empty key and a letter that takes several bytes in UTF-8 both give no
    // combination.
    if (item.keyEquivalent.size() != 1) return std::nullopt;
    char key = item.keyEquivalent[0];
    std::uint64_t modifiers = item.modifierMask != 0 ? item.modifierMask : kModifierCommand;
    // An upper-case letter stands for Shift plus its lower-case form: Redo's "Z" with mask 0
    // becomes "z" with Command and Shift. Shift is added to the mask, so modifiers named in the
    // row are kept.
    if (base::asciiLower(key) != key) {
        key = base::asciiLower(key);
        modifiers |= kModifierShift;
    }
    return KeyCombination{key, modifiers};
}

} // namespace vyn::shell
