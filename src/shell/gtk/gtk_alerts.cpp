// Alerts: GTK message dialogs with the shell's texts, buttons and text field.
#include "shell/gtk/gtk_sheets.hpp"
#include "shell/gtk/gtk_toolkit.hpp"

#include <cmath>
#include <memory>

namespace vyn::shell::gtk {
namespace {

// The standard single button of an alert that names none.
constexpr const char* kStandardButton = "OK";

// Button titles are plain text; GTK would read an underscore as a mnemonic mark.
std::string literalLabel(const std::string& title) {
    std::string label;
    for (const char c : title) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

struct Alert {
    GtkWidget* dialog = nullptr;
    GtkWidget* field = nullptr; // the text field, when the alert has one
};

Alert makeAlert(const AlertSpec& spec) {
    Alert alert;
    const GtkMessageType type =
        spec.style == AlertStyle::critical ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING;
    alert.dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags{}, type, GTK_BUTTONS_NONE, "%s",
                                          spec.messageText.c_str());
    if (!spec.informativeText.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(alert.dialog), "%s",
                                                 spec.informativeText.c_str());
    std::vector<std::string> buttons = spec.buttons;
    if (buttons.empty()) buttons.emplace_back(kStandardButton);
    // The first button is the default, and Linux puts the default button last, at the
    // right; each button's response is its index in the shell's order.
    for (std::size_t index = buttons.size(); index-- > 0;)
        gtk_dialog_add_button(GTK_DIALOG(alert.dialog), literalLabel(buttons[index]).c_str(),
                              static_cast<int>(index));
    gtk_dialog_set_default_response(GTK_DIALOG(alert.dialog), 0);
    if (spec.textField) {
        alert.field = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(alert.field), spec.textField->text.c_str());
        gtk_widget_set_size_request(alert.field,
                                    static_cast<int>(std::lround(spec.textField->size.width)),
                                    static_cast<int>(std::lround(spec.textField->size.height)));
        gtk_widget_set_halign(alert.field, GTK_ALIGN_START);
        // Return in the field presses the default button, as in the other platform's alert.
        gtk_entry_set_activates_default(GTK_ENTRY(alert.field), TRUE);
        GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(alert.dialog));
        gtk_box_pack_start(GTK_BOX(area), alert.field, FALSE, FALSE, 0);
        gtk_widget_show(alert.field);
        // Typing goes to the field at once.
        gtk_window_set_focus(GTK_WINDOW(alert.dialog), alert.field);
    }
    return alert;
}

AlertOutcome outcomeOf(const Alert& alert, int response) {
    AlertOutcome outcome;
    // A button's response is its index; Escape, the close button or the parent's going
    // end the alert without one.
    if (response >= 0) outcome.button = static_cast<std::size_t>(response);
    if (alert.field != nullptr) outcome.fieldText = gtk_entry_get_text(GTK_ENTRY(alert.field));
    return outcome;
}

} // namespace

AlertOutcome GtkToolkit::runModalAlert(const AlertSpec& spec) {
    const Alert alert = makeAlert(spec);
    const int response = runDialogBeforeLaunch(alert.dialog);
    const AlertOutcome outcome = outcomeOf(alert, response);
    gtk_widget_destroy(alert.dialog);
    return outcome;
}

void GtkToolkit::beginModalAlert(const AlertSpec& spec, std::function<void(AlertOutcome)> done) {
    const Alert alert = makeAlert(spec);
    beginApplicationModal(*this, alert.dialog, [alert, done = std::move(done)](int response) {
        done(outcomeOf(alert, response));
    });
}

void GtkToolkit::beginAlertSheet(const AlertSpec& spec, Window& parent,
                                 std::function<void(AlertOutcome)> done) {
    const Alert alert = makeAlert(spec);
    beginSheet(alert.dialog, nativeWindow(parent),
               [alert, done = std::move(done)](int response) { done(outcomeOf(alert, response)); });
}

} // namespace vyn::shell::gtk
