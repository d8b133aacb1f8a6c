#pragma once
// The page's alert, confirm and prompt dialogs and the file chooser of a file input:
// what the shell shows, and what it answers to the page.
#include "shell/dialog_specs.hpp"
#include "shell/localized.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vyn::shell {

AlertSpec pageAlert(std::string_view appTitle, std::string_view message);
AlertSpec pageConfirm(std::string_view appTitle, std::string_view message, Language language);
// A prompt without a default text shows an empty field.
AlertSpec pagePrompt(std::string_view appTitle, std::string_view prompt,
                     const std::optional<std::string>& defaultText, Language language);

// Confirm answers true only when "OK" ended it.
bool confirmAnswer(const AlertOutcome& outcome);
// Prompt answers the field's text, possibly empty, on "OK", and no value (null) otherwise.
std::optional<std::string> promptAnswer(const AlertOutcome& outcome);

// Files only, never directories, several only when the file input takes several.
OpenPanelSpec openPanelFor(bool allowsMultipleSelection);

} // namespace vyn::shell
