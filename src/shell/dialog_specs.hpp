#pragma once
// What the shell asks of the toolkit's alerts and file panels, and how they end.
#include "shell/geometry.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vyn::shell {

// The default style is AppKit's (warning); critical marks a failure the user must see.
enum class AlertStyle { standard, critical };

// A text field shown under the alert's texts; it has the keyboard focus when the alert opens.
struct AlertTextField {
    Size size;
    std::string text;
    friend bool operator==(const AlertTextField&, const AlertTextField&) = default;
};

struct AlertSpec {
    AlertStyle style = AlertStyle::standard;
    std::string messageText;     // the main, bold text
    std::string informativeText; // the smaller text under it
    // In the order added; the first is the default button. Empty: the toolkit's own single
    // standard button.
    std::vector<std::string> buttons;
    std::optional<AlertTextField> textField;
    // The button that the Escape key presses, whatever its title says in the interface
    // language; none: Escape presses none of the buttons added.
    std::optional<std::size_t> cancelButton;
    friend bool operator==(const AlertSpec&, const AlertSpec&) = default;
};

// How an alert ended: the index of the button pressed (0 for the first added, also for the
// standard button), or none when it ended another way (closed with its window, dismissed by
// the toolkit). `fieldText` is the text field's text at that moment.
struct AlertOutcome {
    std::optional<std::size_t> button;
    std::string fieldText;
};

struct OpenPanelSpec {
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    friend bool operator==(const OpenPanelSpec&, const OpenPanelSpec&) = default;
};

struct SavePanelSpec {
    std::string proposedName;
    std::filesystem::path directory; // where the panel starts; empty: the toolkit's choice
    bool canCreateDirectories = false;
    // The panel itself asks before the user picks the name of an existing file.
    friend bool operator==(const SavePanelSpec&, const SavePanelSpec&) = default;
};

// The files chosen in an open panel, or none when it was cancelled.
using ChosenFiles = std::optional<std::vector<std::filesystem::path>>;
// The destination chosen in a save panel, or none when it was cancelled.
using ChosenDestination = std::optional<std::filesystem::path>;

} // namespace vyn::shell
