#include "http/target_path.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>

namespace vyn::http {

std::optional<std::string> decodedPath(std::string_view target) {
    if (target.starts_with('/')) {
        // Origin form. Only the path is checked: browsers send characters such as
        // '|' or '^' unescaped in a path or query, which a strict URL parse
        // would refuse although the percent escapes are all sound.
        // One pass finds where the path ends and whether it has escapes: the usual
        // path has none, and is then its own decoding.
        std::size_t end = 0;
        bool escaped = false;
        for (; end < target.size() && target[end] != '?' && target[end] != '#'; ++end)
            escaped = escaped || target[end] == '%';
        const auto path = target.substr(0, end);
        if (!escaped) return std::string(path);
        auto encoded = boost::urls::make_pct_string_view(path);
        if (!encoded) return std::nullopt;
        return encoded->decode();
    }
    if (target == "*") return std::string(target);
    // Absolute form.
    auto url = boost::urls::parse_uri(target);
    if (!url) return std::nullopt;
    return url->path();
}

} // namespace vyn::http
