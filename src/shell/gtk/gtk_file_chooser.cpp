// File panels: GTK's file chooser for a page's file input and for placing a download.
#include "shell/gtk/gtk_sheets.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/localized.hpp"

namespace vyn::shell::gtk {
namespace {

// The chooser's own texts; AppKit's panels bring theirs, GTK's need ours.
constexpr LocalizedPair kOpenTitle{"Open", "Deschide"};
// This one text is both the save chooser's title and the label of its accepting button, since
// makeChooser uses the accept pair for both.
constexpr LocalizedPair kSaveTitle{"Save", "Salvează"};
constexpr LocalizedPair kCancel{"Cancel", "Renunță"};

// The accept text serves as title and as button label. The dialog is created without a parent; a
// sheet gets its window later, through beginSheet.
GtkWidget* makeChooser(GtkFileChooserAction action, const LocalizedPair& accept) {
    const std::string title = vynLocalized(accept);
    const std::string cancel = vynLocalized(kCancel);
    GtkWidget* chooser = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, cancel.c_str(),
                                                     GTK_RESPONSE_CANCEL, title.c_str(),
                                                     GTK_RESPONSE_ACCEPT, nullptr);
    // Pressing Enter then counts as the accepting button, not as Cancel.
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    return chooser;
}

GtkWidget* makeOpenChooser(const OpenPanelSpec& spec) {
    // Choosing files is all an open chooser does; a folder can never be chosen here.
    GtkWidget* chooser = makeChooser(GTK_FILE_CHOOSER_ACTION_OPEN, kOpenTitle);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), spec.allowsMultipleSelection);
    return chooser;
}

GtkWidget* makeSaveChooser(const SavePanelSpec& spec) {
    GtkWidget* chooser = makeChooser(GTK_FILE_CHOOSER_ACTION_SAVE, kSaveTitle);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    // The chooser asks before the user picks the name of an existing file.
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_create_folders(files, spec.canCreateDirectories);
    // An empty directory is not passed on, so GTK picks the starting folder itself.
    if (!spec.directory.empty()) gtk_file_chooser_set_current_folder(files, spec.directory.c_str());
    gtk_file_chooser_set_current_name(files, spec.proposedName.c_str());
    return chooser;
}

// Nullopt stands for any ending but acceptance, such as Cancel or a closed dialog. The names are
// read from the widget, so this has to run while the chooser still exists.
ChosenFiles chosenFiles(GtkWidget* chooser, int response) {
    if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
    std::vector<std::filesystem::path> paths;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* name = names; name != nullptr; name = name->next)
        paths.emplace_back(static_cast<const char*>(name->data));
    // GTK hands over the list and its strings alike. The paths hold copies by now, so both are
    // freed.
    g_slist_free_full(names, g_free);
    return paths;
}

ChosenDestination chosenDestination(GtkWidget* chooser, int response) {
    if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
    g_autofree char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    // GTK gives null when the choice has no local path; the caller then sees the same answer as
    // after Cancel.
    if (name == nullptr) return std::nullopt;
    return std::filesystem::path(name);
}

} // namespace

void GtkToolkit::beginOpenPanelSheet(const OpenPanelSpec& spec, Window& parent,
                                     std::function<void(ChosenFiles)> done) {
    GtkWidget* chooser = makeOpenChooser(spec);
    // The lambda keeps the bare chooser pointer because the choice can be read only once the
    // response has arrived. `done` is moved in, as this function returns before the user answers.
    beginSheet(chooser, nativeWindow(parent), [chooser, done = std::move(done)](int response) {
        done(chosenFiles(chooser, response));
    });
}

void GtkToolkit::beginModalSavePanel(const SavePanelSpec& spec,
                                     std::function<void(ChosenDestination)> done) {
    GtkWidget* chooser = makeSaveChooser(spec);
    // No window owns this panel, so the toolkit goes in where the sheet variant passes the
    // parent's native window.
    beginApplicationModal(*this, chooser, [chooser, done = std::move(done)](int response) {
        done(chosenDestination(chooser, response));
    });
}

void GtkToolkit::beginSavePanelSheet(const SavePanelSpec& spec, Window& parent,
                                     std::function<void(ChosenDestination)> done) {
    GtkWidget* chooser = makeSaveChooser(spec);
    beginSheet(chooser, nativeWindow(parent), [chooser, done = std::move(done)](int response) {
        done(chosenDestination(chooser, response));
    });
}

} // namespace vyn::shell::gtk
