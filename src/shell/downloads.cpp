#include "shell/downloads.hpp"

namespace vyn::shell {
namespace {
constexpr LocalizedPair kDownloadFailed{"Download failed", "Descărcarea a eșuat"};
}

std::string proposedDownloadName(const std::optional<std::string>& suggestedName) {
    if (suggestedName) {
        std::string name = std::filesystem::path(*suggestedName).filename().string();
        if (!name.empty() && name != "." && name != "..") return name;
    }
    return kDefaultDownloadName;
}

SavePanelSpec downloadSavePanel(const std::optional<std::string>& suggestedName,
                                const std::optional<std::filesystem::path>& downloadsDirectory) {
    return SavePanelSpec{proposedDownloadName(suggestedName),
                         downloadsDirectory.value_or(std::filesystem::path()), true};
}

std::optional<AlertSpec> downloadFailureAlert(const DownloadFailure& failure, Language language) {
    if (failure.code == kDownloadCancelledCode) return std::nullopt;
    AlertSpec spec;
    spec.messageText = kDownloadFailed.in(language);
    spec.informativeText = failure.description;
    return spec;
}

} // namespace vyn::shell
