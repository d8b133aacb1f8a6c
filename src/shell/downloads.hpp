#pragma once
// Where a download goes (the user places every one with a save panel) and what a failed
// download tells the user.
#include "shell/dialog_specs.hpp"
#include "shell/localized.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vyn::shell {

// The name proposed when the engine suggests none.
inline constexpr const char* kDefaultDownloadName = "fisier";

// The engine's suggested name reduced to a plain file name, so that a name sent by a server
// can only ever propose a file in the folder the panel shows; "fisier" when nothing is left.
std::string proposedDownloadName(const std::optional<std::string>& suggestedName);

// A new save panel for every download: the proposed name, in the user's Downloads folder
// (when the toolkit knows one), with new folders allowed.
SavePanelSpec downloadSavePanel(const std::optional<std::string>& suggestedName,
                                const std::optional<std::filesystem::path>& downloadsDirectory);

// The code of a cancelled download, in any error domain (NSURLErrorCancelled). A backend
// whose engine names cancellation otherwise reports it with this code.
inline constexpr long kDownloadCancelledCode = -999;

struct DownloadFailure {
    long code = 0;
    std::string description; // the system's own description of the error
};

// The alert for a failed download; none for a cancellation, which the user asked for.
std::optional<AlertSpec> downloadFailureAlert(const DownloadFailure& failure, Language language);

} // namespace vyn::shell
