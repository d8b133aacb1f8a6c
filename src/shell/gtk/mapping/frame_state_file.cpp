/*
 * Maps an autosave name to a JSON file and moves a window frame in and out of it. The text
 * functions work on strings alone, and the path function takes the environment's values as
 * arguments, so only the read and write functions touch the disk. Unusable input in either
 * direction ends in an empty optional or in nothing written, not in an error for the caller.
 */
#include "shell/gtk/mapping/frame_state_file.hpp"

#include "base/file_io.hpp"

#include <boost/json.hpp>

#include <cmath>
#include <cstdint>
#include <system_error>

namespace vyn::shell::gtk {
namespace {

constexpr const char* kStateFolder = "vyn-invoice";

// Accepts any JSON number, whole or fractional; a missing member and one of another type, such as
// "12" in quotes, both give none.
std::optional<double> number(const boost::json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->to_number<double>();
}

} // namespace

std::optional<std::filesystem::path> frameStatePath(std::string_view autosaveName,
                                                    const char* xdgStateHome, const char* home) {
    // The name must stay a single path component, because it is joined to the state folder below.
    if (autosaveName.empty() || autosaveName == "." || autosaveName == ".." ||
        autosaveName.find('/') != std::string_view::npos)
        return std::nullopt;
    std::filesystem::path state;
    // A variable set to an empty string fails this test too and falls through to the home folder.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
        state = xdgStateHome;
    else if (home != nullptr && home[0] == '/')
        state = std::filesystem::path(home) / ".local" / "state";
    else
        return std::nullopt;
    return state / kStateFolder / (std::string(autosaveName) + ".json");
}

std::string frameStateText(const Rect& frame) {
    // Whole pixels, which is all a window frame on Linux ever is.
    const auto whole = [](double value) { return static_cast<std::int64_t>(std::llround(value)); };
    const boost::json::object object{{"x", whole(frame.origin.x)},
                                     {"y", whole(frame.origin.y)},
                                     {"width", whole(frame.size.width)},
                                     {"height", whole(frame.size.height)}};
    return boost::json::serialize(object) + "\n";
}

// Further members are ignored and fractions are kept as read. Negative x and y pass, since a
// window may lie left of or above the origin; a width or height of 0 does not.
std::optional<Rect> parseFrameState(std::string_view text) {
    boost::system::error_code ec;
    const boost::json::value value = boost::json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    const auto& object = value.get_object();
    const auto x = number(object, "x");
    const auto y = number(object, "y");
    const auto width = number(object, "width");
    const auto height = number(object, "height");
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    return Rect{{*x, *y}, {*width, *height}};
}

std::optional<Rect> readFrameState(const std::filesystem::path& file) {
    const auto text = base::readSmallFile(file);
    if (!text) return std::nullopt;
    return parseFrameState(*text);
}

void writeFrameState(const std::filesystem::path& file, const Rect& frame) {
    std::error_code ec;
    // The error is dropped on purpose: if the folder is still missing, the write below fails too.
    std::filesystem::create_directories(file.parent_path(), ec);
    (void)base::writeFileAtomically(file, frameStateText(frame));
}

} // namespace vyn::shell::gtk
