#include "shell/about_panel.hpp"

#include <utility>

namespace vyn::shell {
namespace {

constexpr LocalizedPair kCreatedBy{"Created by", "Creat de"};
constexpr LocalizedPair kDescription{
    "Invoicing, payments, stock and business management for UK and US businesses.", ""};
constexpr const char* kMaker = "VYNSOFT";
constexpr const char* kCopyright = "Copyright © 2025 VYNSOFT. All rights reserved.";

TextRun plain(std::string text) {
    return TextRun{std::move(text), 11, false, TextColour::secondaryLabel};
}

TextRun emphasis(std::string text) {
    return TextRun{std::move(text), 12, true, TextColour::label};
}

} // namespace

AboutPanel aboutPanel(Language language) {
    return AboutPanel{{plain(std::string(kCreatedBy.in(language)) + "\n"),
                       emphasis(std::string(kMaker) + "\n\n"),
                       plain(std::string(kDescription.in(language)))},
                      kCopyright};
}

} // namespace vyn::shell
