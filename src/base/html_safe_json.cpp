#include "base/html_safe_json.hpp"

#include <boost/json/serialize.hpp>

namespace vyn::base {

std::string htmlSafeJson(const boost::json::value& value) {
    // The serializer only emits these bytes inside strings, where an escape means
    // the same character, so replacing them afterwards is exact.
    const std::string plain = boost::json::serialize(value);
    std::string out;
    out.reserve(plain.size() + 16);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        // U+2028 and U+2029 end a line in script text; escaping them keeps the
        // answer safe to embed there as well.
        else if (c == '\xE2' && i + 2 < plain.size() && plain[i + 1] == '\x80' &&
                 (plain[i + 2] == '\xA8' || plain[i + 2] == '\xA9')) {
            out += plain[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else
            out += c;
    }
    return out;
}

} // namespace vyn::base
