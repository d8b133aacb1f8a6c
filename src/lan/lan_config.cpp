#include "lan/lan_config.hpp"

#include "base/file_io.hpp"
#include "lan/json_members.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace vyn {

bool looksLikeToken(std::string_view text) {
    return text.size() == 32 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void decodeLanConfig(std::string_view json, LanConfig& config) {
    boost::system::error_code ec;
    const boost::json::value root = boost::json::parse(json, ec, {}, lenientJsonOptions());
    if (ec || !root.is_object()) return;
    // Members are applied in file order, so of two spellings of a name the later wins.
    for (const auto& member : root.get_object()) {
        if (base::equalsIgnoringAsciiCase(member.key(), "enabled")) {
            if (member.value().is_bool()) config.enabled = member.value().get_bool();
        } else if (base::equalsIgnoringAsciiCase(member.key(), "token")) {
            // Only a token the launcher could have made is taken: the value ends up
            // in a cookie header and in links, where other text has no place.
            if (member.value().is_string() && looksLikeToken(member.value().get_string()))
                config.token = std::string(member.value().get_string());
        }
    }
}

std::string encodeLanConfig(const LanConfig& config) {
    boost::json::object object;
    object["enabled"] = config.enabled;
    object["token"] = config.token;
    return boost::json::serialize(object);
}

void readLanConfigFile(const std::string& path, LanConfig& config) {
    if (const auto text = base::readSmallFile(path)) decodeLanConfig(*text, config);
}

boost::system::result<void> writeLanConfigFile(const std::string& path, const LanConfig& config) {
    const std::error_code error = base::writeFileAtomically(
        path, encodeLanConfig(config), {.mode = 0600, .keepExistingMode = true});
    if (error) return boost::system::error_code(error.value(), boost::system::system_category());
    return {};
}

} // namespace vyn
