#import "shell/cocoa/cocoa_values.h"

#include <boost/json/value.hpp>

namespace vyn::cocoa {

NSString* toNSString(const std::string& text) {
    NSString* converted = [[NSString alloc] initWithBytes:text.data()
                                                   length:text.size()
                                                 encoding:NSUTF8StringEncoding];
    return converted != nil ? converted : @"";
}

std::string toStdString(NSString* text) {
    const char* utf8 = text != nil ? [text UTF8String] : nullptr;
    return utf8 != nullptr ? std::string(utf8) : std::string();
}

std::optional<std::string> toOptionalString(NSString* text) {
    if (text == nil) return std::nullopt;
    return toStdString(text);
}

NSRect toNSRect(const shell::Rect& rect) {
    return NSMakeRect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

shell::Rect toRect(NSRect rect) {
    return shell::Rect{{rect.origin.x, rect.origin.y}, {rect.size.width, rect.size.height}};
}

NSPoint toNSPoint(shell::Point point) {
    return NSMakePoint(point.x, point.y);
}

NSSize toNSSize(shell::Size size) {
    return NSMakeSize(size.width, size.height);
}

NSURL* toFileURL(const std::filesystem::path& path, bool isDirectory) {
    return [NSURL fileURLWithFileSystemRepresentation:path.c_str()
                                          isDirectory:isDirectory ? YES : NO
                                        relativeToURL:nil];
}

std::filesystem::path toPath(NSURL* fileURL) {
    const char* representation = fileURL != nil ? [fileURL fileSystemRepresentation] : nullptr;
    return representation != nullptr ? std::filesystem::path(representation)
                                     : std::filesystem::path();
}

namespace {

// A posted value is a tree the page built; a page could nest it deeper than the stack
// allows, so what lies below this depth reads as null.
constexpr int kMaxDepth = 64;

bool isBoolean(NSNumber* number) {
    return CFGetTypeID((__bridge CFTypeRef)number) == CFBooleanGetTypeID();
}

shell::PageValue numberValue(NSNumber* number) {
    if (isBoolean(number)) return boost::json::value([number boolValue] ? true : false);
    switch ([number objCType][0]) {
    case 'c':
    case 's':
    case 'i':
    case 'l':
    case 'q':
        return boost::json::value(static_cast<std::int64_t>([number longLongValue]));
    case 'C':
    case 'S':
    case 'I':
    case 'L':
    case 'Q':
        return boost::json::value(static_cast<std::uint64_t>([number unsignedLongLongValue]));
    default:
        return boost::json::value([number doubleValue]);
    }
}

shell::PageValue valueAt(id body, int depth) {
    if (body == nil || depth > kMaxDepth) return nullptr;
    if ([body isKindOfClass:[NSString class]]) return boost::json::value(toStdString(body));
    if ([body isKindOfClass:[NSNumber class]]) return numberValue(body);
    if ([body isKindOfClass:[NSArray class]]) {
        boost::json::array array;
        for (id element in (NSArray*)body)
            array.push_back(valueAt(element, depth + 1));
        return array;
    }
    if ([body isKindOfClass:[NSDictionary class]]) {
        NSDictionary* dictionary = body;
        boost::json::object object;
        for (id key in dictionary) {
            // JavaScript object keys always arrive as strings.
            if (![key isKindOfClass:[NSString class]]) continue;
            object[toStdString(key)] = valueAt([dictionary objectForKey:key], depth + 1);
        }
        return object;
    }
    return nullptr; // NSNull, and values JSON has no form for (dates, say)
}

} // namespace

shell::PageValue toPageValue(id body) {
    return valueAt(body, 0);
}

} // namespace vyn::cocoa
