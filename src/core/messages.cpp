#include "core/messages.hpp"

#include <array>
#include <utility>

namespace vyn {
namespace {

// Fixed at build time, so it is complete before any thread can read it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kMessages{{
    {"no_python",
     "The application files are incomplete (Python not found). Please reinstall VYN Invoice."},
    {"no_start", "VYN Invoice could not start its local server.\n\nDetails are in the log "
                 "file:\n%s"},
    {"reset_local_only",
     "The password can be reset this way only on the computer running VYN Invoice."},
    {"reset_bad_key", "The installation key is not correct."},
}};

} // namespace

std::string_view message(std::string_view id) {
    for (const auto& [key, text] : kMessages) {
        if (key == id) return text;
    }
    return {};
}

std::string message(std::string_view id, std::string_view arg) {
    std::string text(message(id));
    if (const std::size_t at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, arg);
    }
    return text;
}

} // namespace vyn
