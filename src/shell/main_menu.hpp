#pragma once
// The menu bar as data: five menus, built once before the event loop starts. Each backend
// turns this into real menus; the shell object performs the three items aimed at it.
#include "shell/localized.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::shell {

// Modifier masks with AppKit's values (NSEventModifierFlag...). A mask of 0 leaves the
// toolkit's default, Command alone.
inline constexpr std::uint64_t kModifierShift = 1u << 17;
inline constexpr std::uint64_t kModifierControl = 1u << 18;
inline constexpr std::uint64_t kModifierOption = 1u << 19;
inline constexpr std::uint64_t kModifierCommand = 1u << 20;

enum class MenuAction {
    showAbout,
    hide,
    hideOtherApplications,
    unhideAllApplications,
    terminate,
    newWindow,
    performClose,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    reloadPage,
    toggleFullScreen,
    performMiniaturize,
    performZoom,
    arrangeInFront,
};

// AppKit's selector for the action, e.g. "hideOtherApplications:".
std::string_view selectorName(MenuAction action);

// Who receives the action: the shell object itself, or the first object of the responder
// chain (application, key window, focused web view) that answers it.
enum class MenuTarget { firstResponder, shell };

struct MenuItem {
    bool isSeparator = false;
    std::string title;
    MenuAction action{};
    std::string keyEquivalent; // one character, or empty for none
    std::uint64_t modifierMask = 0;
    MenuTarget target = MenuTarget::firstResponder;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

struct MainMenu {
    // In the order application, File, Edit, View, Window.
    std::vector<Menu> menus;
    // The menu where the toolkit lists the open windows.
    std::size_t windowsMenu = 0;
};

MainMenu mainMenu(std::string_view appTitle, Language language);

// The keys a person presses for an item, for toolkits that take the key and the modifiers
// apart: the lower-case key, and the mask with Command for 0 and with Shift added when the
// key equivalent is an upper-case letter. None for an item without a key equivalent.
struct KeyCombination {
    char key = 0;
    std::uint64_t modifiers = 0;
    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};
std::optional<KeyCombination> keyCombination(const MenuItem& item);

} // namespace vyn::shell
