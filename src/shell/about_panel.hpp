#pragma once
// The About panel's texts: the credits, three centred runs, and the copyright line. The
// toolkit's standard panel adds the application's own name, icon and version.
#include "shell/localized.hpp"

#include <string>
#include <vector>

namespace vyn::shell {

enum class TextColour { label, secondaryLabel };

// One run of centred text in the system font.
struct TextRun {
    std::string text;
    double pointSize = 0;
    bool bold = false;
    TextColour colour = TextColour::label;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct AboutPanel {
    std::vector<TextRun> credits;
    std::string copyright;
    friend bool operator==(const AboutPanel&, const AboutPanel&) = default;
};

AboutPanel aboutPanel(Language language);

} // namespace vyn::shell
