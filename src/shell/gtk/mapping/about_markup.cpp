/*
 * Turns the credits' text runs into one Pango markup string, one span after another in the order
 * given and with nothing put between them. Each run's text goes through the escaper before it
 * lands in its span, so characters in it cannot open or close a tag.
 */
#include "shell/gtk/mapping/about_markup.hpp"

#include <cmath>

namespace vyn::shell::gtk {
namespace {

// Pango sizes are in 1024ths of a point.
constexpr double kPangoScale = 1024;
constexpr const char* kSecondaryAlpha = "55%";

} // namespace

std::string markupEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string creditsMarkup(const std::vector<TextRun>& runs) {
    std::string markup;
    for (const auto& run : runs) {
        markup += "<span size=\"";
        // The attribute takes a whole number, hence the rounding: 10.5 points gives 10752.
        markup += std::to_string(std::lround(run.pointSize * kPangoScale));
        markup += "\"";
        // Without this attribute the span keeps the weight of the text around it.
        if (run.bold) markup += " weight=\"bold\"";
        if (run.colour == TextColour::secondaryLabel) {
            markup += " alpha=\"";
            markup += kSecondaryAlpha;
            markup += "\"";
        }
        markup += ">";
        markup += markupEscaped(run.text);
        markup += "</span>";
    }
    return markup;
}

} // namespace vyn::shell::gtk
