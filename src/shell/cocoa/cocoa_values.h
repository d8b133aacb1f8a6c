#pragma once
// Conversions between the portable shell's values and Foundation's: strings, rectangles,
// file paths and the body of a page's script message. Mapping only.
#import <Foundation/Foundation.h>

#include "shell/geometry.hpp"
#include "shell/page_value.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vyn::cocoa {

// UTF-8 text; text that is not UTF-8 becomes the empty string.
NSString* toNSString(const std::string& text);
// The UTF-8 form; nil gives the empty string.
std::string toStdString(NSString* text);
// None for nil.
std::optional<std::string> toOptionalString(NSString* text);

NSRect toNSRect(const shell::Rect& rect);
shell::Rect toRect(NSRect rect);
NSPoint toNSPoint(shell::Point point);
NSSize toNSSize(shell::Size size);

// A file URL for the path, byte for byte; and the path of a file URL.
NSURL* toFileURL(const std::filesystem::path& path, bool isDirectory = false);
std::filesystem::path toPath(NSURL* fileURL);

// A page value from what WebKit made of a posted JavaScript value: dictionaries, arrays,
// strings, numbers, booleans and null keep their shape; anything else becomes null.
shell::PageValue toPageValue(id body);

} // namespace vyn::cocoa
