#pragma once
// The frame a window keeps under its autosave name, as Linux applications keep such state:
// a small file in the user's state folder, <state>/vyn-invoice/<name>.json, where <state>
// is $XDG_STATE_HOME when that is an absolute path, else $HOME/.local/state.
#include "shell/geometry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vyn::shell::gtk {

// None when the name could leave the folder (empty, ".", "..", a "/") or no folder is
// known. The arguments are the two environment variables' values, or null when unset.
std::optional<std::filesystem::path> frameStatePath(std::string_view autosaveName,
                                                    const char* xdgStateHome, const char* home);

// {"x":..,"y":..,"width":..,"height":..} in whole pixels
std::string frameStateText(const Rect& frame);
// None unless the text is an object with the four numbers and a size that is not empty.
std::optional<Rect> parseFrameState(std::string_view text);

// The file's frame; none when there is no file or it cannot be read as one.
std::optional<Rect> readFrameState(const std::filesystem::path& file);
// Best effort: the folder is made when missing, the file replaced whole, and a failure is
// not reported (the window just opens centred next time).
void writeFrameState(const std::filesystem::path& file, const Rect& frame);

} // namespace vyn::shell::gtk
