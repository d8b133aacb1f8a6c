/*
 * Translates a menu item's key combination into GTK accelerator strings, and decides which actions
 * the Linux menus show at all.
 */
#include "shell/gtk/mapping/linux_menu_keys.hpp"

namespace vyn::shell::gtk {

bool shownOnLinux(MenuAction action) {
    return action != MenuAction::hideOtherApplications;
}

std::vector<std::string> linuxAccelerators(const MenuItem& item) {
    std::vector<std::string> accelerators;
    if (item.isSeparator) return accelerators;
    // Added before the item's own keys, since the first entry is the one shown: full screen with
    // Control-Command-F gives "F11", then "<Control><Super>f". It is also kept when the item has
    // no key.
    if (item.action == MenuAction::toggleFullScreen) accelerators.emplace_back("F11");
    const auto keys = keyCombination(item);
    if (!keys) return accelerators;
    std::string accelerator;
    if (keys->modifiers & kModifierShift) accelerator += "<Shift>";
    if (keys->modifiers & kModifierCommand) accelerator += "<Control>";
    if (keys->modifiers & kModifierOption) accelerator += "<Alt>";
    if (keys->modifiers & kModifierControl) accelerator += "<Super>";
    accelerator += keys->key;
    accelerators.push_back(std::move(accelerator));
    return accelerators;
}

} // namespace vyn::shell::gtk
