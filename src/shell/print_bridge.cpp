#include "shell/print_bridge.hpp"

namespace vyn::shell {
namespace {
constexpr double kMargin = 18;
}

std::optional<PrintJob> printJobFor(const PageValue& body, std::string_view appTitle) {
    const auto* fields = body.if_object();
    if (fields == nullptr) return std::nullopt;
    const auto* type = fields->if_contains("type");
    if (type == nullptr || !type->is_string() || type->get_string() != "print") return std::nullopt;

    PrintJob job;
    job.horizontalPagination = Pagination::fit;
    job.verticalPagination = Pagination::automatic;
    job.verticallyCentered = false;
    job.margins = PageMargins{kMargin, kMargin, kMargin, kMargin};
    job.showsPrintPanel = true;
    job.showsProgressPanel = true;
    const auto* title = fields->if_contains("title");
    job.jobTitle = title != nullptr && title->is_string() ? std::string(title->get_string())
                                                          : std::string(appTitle);
    return job;
}

} // namespace vyn::shell
