// Menus: the shell's menu data as a GtkMenuBar in each window, with Linux's keys, and the
// actions that are not the shell's own mapped onto GTK.
#include "shell/gtk/gtk_menus.hpp"

#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/mapping/linux_menu_keys.hpp"
#include "shell/vyn_app.hpp"

#include <webkit2/webkit2.h>

namespace vyn::shell::gtk {
namespace {

// Set on a menu bar by buildMenuBar, pointing to the submenu that refreshWindowList fills.
constexpr const char* kWindowListKey = "vyn-window-list";
// Marks the entries refreshWindowList adds, so that the next refresh removes those and leaves the
// menu's fixed items alone.
constexpr const char* kWindowListItemKey = "vyn-window-list-item";

// What one menu item needs when it is activated. Each is allocated in menuItemFor and belongs to
// the item's signal connection. The window is held weakly, so a menu item never keeps its own
// window alive.
struct ItemAction {
    GtkToolkit* toolkit;
    std::weak_ptr<GtkShellWindow> window; // the window whose menu bar holds the item
    MenuAction action;
    MenuTarget target;
};

// Undo, Redo, Cut, Copy, Paste and Select All go to whatever has the keyboard focus in the
// window: the web view (and through it the page's focused field), or a text entry.
void performEditing(GtkWindow* window, MenuAction action) {
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus == nullptr) return;
    if (WEBKIT_IS_WEB_VIEW(focus)) {
        const char* command = nullptr;
        switch (action) {
        case MenuAction::undo:
            command = WEBKIT_EDITING_COMMAND_UNDO;
            break;
        case MenuAction::redo:
            command = WEBKIT_EDITING_COMMAND_REDO;
            break;
        case MenuAction::cut:
            command = WEBKIT_EDITING_COMMAND_CUT;
            break;
        case MenuAction::copy:
            command = WEBKIT_EDITING_COMMAND_COPY;
            break;
        case MenuAction::paste:
            command = WEBKIT_EDITING_COMMAND_PASTE;
            break;
        case MenuAction::selectAll:
            command = WEBKIT_EDITING_COMMAND_SELECT_ALL;
            break;
        default:
            // Without this return an action outside the six would reach WebKit with a null
            // command.
            return;
        }
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), command);
        return;
    }
    // Undo and Redo have no case here, so in a text entry they do nothing.
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* editable = GTK_EDITABLE(focus);
        switch (action) {
        case MenuAction::cut:
            gtk_editable_cut_clipboard(editable);
            break;
        case MenuAction::copy:
            gtk_editable_copy_clipboard(editable);
            break;
        case MenuAction::paste:
            gtk_editable_paste_clipboard(editable);
            break;
        case MenuAction::selectAll:
            // An end of -1 means the end of the text, so 0 to -1 covers all of it.
            gtk_editable_select_region(editable, 0, -1);
            break;
        default:
            break;
        }
    }
}

// The target is looked at before the action: a shell item goes to the delegate whatever its
// action, and is dropped when there is none. The switch below sees the remaining items only.
void perform(const ItemAction& item) {
    if (item.target == MenuTarget::shell) {
        if (VYNApp* shell = item.toolkit->delegate()) shell->perform(item.action);
        return;
    }
    // Locked once for the whole switch, which keeps the window alive while its own action runs,
    // closing included. It is null once the window is gone; the cases that need it then do
    // nothing, while those for the whole application still work.
    const auto window = item.window.lock();
    switch (item.action) {
    case MenuAction::hide:
        // Linux has no hidden applications: hiding this one minimises its windows.
        for (const auto& each : item.toolkit->liveWindows())
            each->miniaturize();
        break;
    case MenuAction::unhideAllApplications:
        // Show All brings this application's windows back, the counterpart of Hide.
        for (const auto& each : item.toolkit->liveWindows())
            each->deminiaturize();
        break;
    case MenuAction::arrangeInFront:
        // gtk_window_present would also bring up a window that is not showing, hence the test
        // before it.
        for (const auto& each : item.toolkit->liveWindows())
            if (each->isVisibleOnScreen()) gtk_window_present(each->gtkWindow());
        break;
    case MenuAction::terminate:
        item.toolkit->quit();
        break;
    case MenuAction::performClose:
        if (window) window->performClose();
        break;
    case MenuAction::performMiniaturize:
        if (window) window->miniaturize();
        break;
    case MenuAction::performZoom:
        if (window) window->toggleZoom();
        break;
    case MenuAction::toggleFullScreen:
        if (window) window->toggleFullScreen();
        break;
    case MenuAction::undo:
    case MenuAction::redo:
    case MenuAction::cut:
    case MenuAction::copy:
    case MenuAction::paste:
    case MenuAction::selectAll:
        if (window) performEditing(window->gtkWindow(), item.action);
        break;
    default:
        // Hide Others is never built; the shell's own actions have the shell as target.
        break;
    }
}

void onItemActivate(GtkMenuItem*, gpointer data) {
    perform(*static_cast<ItemAction*>(data));
}

// GLib calls this when the connection's closure goes away, for instance with the destroyed menu
// item, so the ItemAction lives exactly as long as something can activate it.
void freeItemAction(gpointer data, GClosure*) {
    delete static_cast<ItemAction*>(data);
}

// A separator returns early, with neither shortcut nor action. The other items store the toolkit's
// address, so the toolkit has to outlive them.
GtkWidget* menuItemFor(GtkToolkit& toolkit, const std::shared_ptr<GtkShellWindow>& window,
                       const MenuItem& item, GtkAccelGroup* accelerators) {
    if (item.isSeparator) return gtk_separator_menu_item_new();
    GtkWidget* widget = gtk_menu_item_new_with_label(item.title.c_str());
    bool first = true;
    for (const auto& accelerator : linuxAccelerators(item)) {
        guint key = 0;
        GdkModifierType modifiers{};
        gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
        // GTK reports an unreadable shortcut as key 0. Skipping it leaves `first` set: if the
        // first of two strings fails to parse, the second becomes the one shown in the menu.
        if (key == 0) continue;
        // The first is the one the menu shows; the others work all the same.
        gtk_widget_add_accelerator(widget, "activate", accelerators, key, modifiers,
                                   first ? GTK_ACCEL_VISIBLE : GtkAccelFlags{});
        first = false;
    }
    // The longer connect call is used because it takes a destroy function, which plain
    // g_signal_connect does not.
    g_signal_connect_data(widget, "activate", G_CALLBACK(onItemActivate),
                          new ItemAction{&toolkit, window, item.action, item.target},
                          freeItemAction, GConnectFlags{});
    return widget;
}

void onWindowListItemActivate(GtkMenuItem* item, gpointer data) {
    auto* toolkit = static_cast<GtkToolkit*>(data);
    auto* target = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(item), "vyn-target"));
    // The stored pointer serves to look the window up in the toolkit. If no shell window answers
    // to it, the click does nothing.
    if (const auto window = toolkit->shellWindow(target)) {
        // A minimised window is restored first, then raised and given the focus.
        window->deminiaturize();
        window->makeKeyAndOrderFront();
    }
}

} // namespace

GtkWidget* buildMenuBar(GtkToolkit& toolkit, const std::shared_ptr<GtkShellWindow>& window,
                        GtkAccelGroup* accelerators) {
    GtkWidget* bar = gtk_menu_bar_new();
    const MainMenu& data = toolkit.mainMenu();
    for (std::size_t index = 0; index < data.menus.size(); ++index) {
        const Menu& menu = data.menus[index];
        GtkWidget* submenu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
        for (const auto& item : menu.items) {
            // Separators are kept unconditionally, since only real items have an action to test.
            if (!item.isSeparator && !shownOnLinux(item.action)) continue;
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu),
                                  menuItemFor(toolkit, window, item, accelerators));
        }
        if (index == data.windowsMenu) {
            // The open windows follow, listed anew whenever one opens or closes.
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
            // A plain pointer without a destroy function is enough, as the bar owns the submenu
            // through its title item. If windowsMenu matches no index, the key stays unset and
            // refreshWindowList leaves the bar as it is.
            g_object_set_data(G_OBJECT(bar), kWindowListKey, submenu);
        }
        GtkWidget* title = gtk_menu_item_new_with_label(menu.title.c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    return bar;
}

// Rebuilds the list from nothing instead of comparing old and new: marked entries are destroyed,
// then one is appended for each GTK window of the shell. Repeated calls therefore leave no
// duplicates.
void refreshWindowList(GtkWidget* menuBar, GtkToolkit& toolkit) {
    auto* menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(menuBar), kWindowListKey));
    if (menu == nullptr) return;
    // The list is GTK's copy of the children, so destroying items during the walk does not upset
    // it. The autoptr frees the list, not the widgets.
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* child = children; child != nullptr; child = child->next)
        if (g_object_get_data(G_OBJECT(child->data), kWindowListItemKey) != nullptr)
            gtk_widget_destroy(GTK_WIDGET(child->data));
    VYNApp* shell = toolkit.delegate();
    // This comes after the removal, so without a delegate the old entries still disappear.
    if (shell == nullptr) return;
    for (const auto& listed : shell->windows()) {
        auto* window = dynamic_cast<GtkShellWindow*>(listed.get());
        if (window == nullptr) continue;
        // The label takes the title as it is now; a later change of title shows only after another
        // refresh.
        GtkWidget* item = gtk_menu_item_new_with_label(gtk_window_get_title(window->gtkWindow()));
        g_object_set_data(G_OBJECT(item), kWindowListItemKey, GINT_TO_POINTER(1));
        g_object_set_data(G_OBJECT(item), "vyn-target", window->gtkWindow());
        g_signal_connect(item, "activate", G_CALLBACK(onWindowListItemActivate), &toolkit);
        // The bar may already be on screen when an entry is added, so each entry is shown
        // individually.
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
}

} // namespace vyn::shell::gtk
