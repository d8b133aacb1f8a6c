// The menu bar's keys as a Linux desktop knows them, for every item of the real menu data.
#include "shell/gtk/mapping/linux_menu_keys.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace vyn::shell;
using vyn::shell::gtk::linuxAccelerators;
using vyn::shell::gtk::shownOnLinux;

TEST(GtkMenuKeys, EveryItemOfTheMenuBarMapsToLinuxKeys) {
    const std::map<std::string, std::vector<std::string>> expected{
        {"About VYN Invoice", {}},
        {"Hide VYN Invoice", {"<Control>h"}},
        {"Hide Others", {"<Control><Alt>h"}},
        {"Show All", {}},
        {"Quit VYN Invoice", {"<Control>q"}},
        {"New Window", {"<Control>n"}},
        {"Close Window", {"<Control>w"}},
        {"Undo", {"<Control>z"}},
        {"Redo", {"<Shift><Control>z"}},
        {"Cut", {"<Control>x"}},
        {"Copy", {"<Control>c"}},
        {"Paste", {"<Control>v"}},
        {"Select All", {"<Control>a"}},
        {"Reload", {"<Control>r"}},
        {"Enter Full Screen", {"F11", "<Control><Super>f"}},
        {"Minimize", {"<Control>m"}},
        {"Zoom", {}},
        {"Bring All to Front", {}},
    };
    std::size_t seen = 0;
    for (const auto& menu : mainMenu("VYN Invoice", Language::English).menus) {
        for (const auto& item : menu.items) {
            if (item.isSeparator) {
                EXPECT_TRUE(linuxAccelerators(item).empty());
                continue;
            }
            const auto found = expected.find(item.title);
            ASSERT_NE(found, expected.end()) << item.title;
            EXPECT_EQ(linuxAccelerators(item), found->second) << item.title;
            ++seen;
        }
    }
    EXPECT_EQ(seen, expected.size());
}

TEST(GtkMenuKeys, OnlyHideOthersIsLeftOut) {
    for (const auto& menu : mainMenu("VYN Invoice", Language::English).menus) {
        for (const auto& item : menu.items) {
            if (item.isSeparator) continue;
            EXPECT_EQ(shownOnLinux(item.action), item.action != MenuAction::hideOtherApplications)
                << item.title;
        }
    }
}

} // namespace
