#include "shell/page_dialogs.hpp"

namespace vyn::shell {
namespace {

constexpr const char* kOK = "OK"; // the same in both languages
constexpr LocalizedPair kCancel{"Cancel", "Renunță"};
constexpr Size kPromptFieldSize{320, 24};

AlertSpec pageDialog(std::string_view appTitle, std::string_view text) {
    AlertSpec spec;
    spec.messageText = appTitle;
    spec.informativeText = text;
    spec.buttons = {kOK};
    return spec;
}

} // namespace

AlertSpec pageAlert(std::string_view appTitle, std::string_view message) {
    return pageDialog(appTitle, message);
}

AlertSpec pageConfirm(std::string_view appTitle, std::string_view message, Language language) {
    AlertSpec spec = pageDialog(appTitle, message);
    spec.buttons.emplace_back(kCancel.in(language));
    // Escape answers as the second button in either language, not only where it reads
    // "Cancel".
    spec.cancelButton = 1;
    return spec;
}

AlertSpec pagePrompt(std::string_view appTitle, std::string_view prompt,
                     const std::optional<std::string>& defaultText, Language language) {
    AlertSpec spec = pageConfirm(appTitle, prompt, language);
    spec.textField = AlertTextField{kPromptFieldSize, defaultText.value_or("")};
    return spec;
}

bool confirmAnswer(const AlertOutcome& outcome) {
    return outcome.button == 0u;
}

std::optional<std::string> promptAnswer(const AlertOutcome& outcome) {
    if (outcome.button != 0u) return std::nullopt;
    return outcome.fieldText;
}

OpenPanelSpec openPanelFor(bool allowsMultipleSelection) {
    return OpenPanelSpec{allowsMultipleSelection, true, false};
}

} // namespace vyn::shell
