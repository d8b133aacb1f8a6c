#pragma once
// The About panel's credits as Pango markup, for GTK's labels: each run a span of its own
// with its size and weight; the secondary colour becomes the label's colour at reduced
// opacity, the way GTK themes draw secondary text.
#include "shell/about_panel.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vyn::shell::gtk {

// The text with the characters that markup gives a meaning escaped.
std::string markupEscaped(std::string_view text);

std::string creditsMarkup(const std::vector<TextRun>& runs);

} // namespace vyn::shell::gtk
