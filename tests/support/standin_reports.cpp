#include "support/standin_reports.hpp"

#include <boost/json.hpp>

#include <boost/algorithm/string/predicate.hpp>

#include <charconv>

namespace vyn::test {
namespace json = boost::json;
namespace {

std::optional<json::object> parseObject(std::string_view text) {
    boost::system::error_code ec;
    json::value value = json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    return value.as_object();
}

std::string stringAt(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

std::uint64_t numberAt(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    if (value == nullptr) return 0;
    if (value->is_uint64()) return value->as_uint64();
    if (value->is_int64() && value->as_int64() >= 0)
        return static_cast<std::uint64_t>(value->as_int64());
    return 0;
}

std::vector<std::string> stringsOf(const json::value* value) {
    std::vector<std::string> strings;
    if (value == nullptr || !value->is_array()) return strings;
    for (const auto& item : value->as_array())
        if (item.is_string()) strings.emplace_back(item.as_string());
    return strings;
}

} // namespace

std::vector<std::string> EchoReport::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [header, value] : headers)
        if (boost::algorithm::iequals(header, name)) found.push_back(value);
    return found;
}

std::string BackendInfo::envValue(const std::string& name) const {
    const auto found = env.find(name);
    return found == env.end() ? std::string() : found->second;
}

unsigned short BackendInfo::port() const {
    for (std::size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--port") {
            unsigned short port = 0;
            const auto& text = argv[i + 1];
            std::from_chars(text.data(), text.data() + text.size(), port);
            return port;
        }
    return 0;
}

std::optional<EchoReport> parseEcho(std::string_view text) {
    const auto object = parseObject(text);
    if (!object) return std::nullopt;
    EchoReport report;
    report.method = stringAt(*object, "method");
    report.target = stringAt(*object, "target");
    if (const auto* headers = object->if_contains("headers"); headers && headers->is_array())
        for (const auto& pair : headers->as_array()) {
            const auto both = stringsOf(&pair);
            if (both.size() == 2) report.headers.emplace_back(both[0], both[1]);
        }
    report.bodyLength = numberAt(*object, "body_length");
    report.bodySha256 = stringAt(*object, "body_sha256");
    return report;
}

std::optional<SinkReport> parseSink(std::string_view text) {
    const auto object = parseObject(text);
    if (!object) return std::nullopt;
    return SinkReport{numberAt(*object, "length"), stringAt(*object, "sha256")};
}

std::optional<BackendInfo> parseBackendInfo(std::string_view text) {
    const auto object = parseObject(text);
    if (!object) return std::nullopt;
    BackendInfo info;
    info.pid = static_cast<int>(numberAt(*object, "pid"));
    info.ppid = static_cast<int>(numberAt(*object, "ppid"));
    info.argv = stringsOf(object->if_contains("argv"));
    info.cwd = stringAt(*object, "cwd");
    if (const auto* env = object->if_contains("env"); env && env->is_object())
        for (const auto& [name, value] : env->as_object())
            if (value.is_string()) info.env[std::string(name)] = std::string(value.as_string());
    if (const auto* raw = object->if_contains("environ_raw"); raw && raw->is_array())
        info.environRaw = stringsOf(raw);
    return info;
}

} // namespace vyn::test
