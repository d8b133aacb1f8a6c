#include "reset/offered_key.hpp"

#include "base/ascii_case.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace vyn {
namespace {

// "key" under simple case folding: ASCII letters of either case, and the Kelvin
// sign U+212A, whose case-folded form is k.
bool isKeyName(std::string_view name) {
    constexpr std::string_view kelvin = "\xE2\x84\xAA";
    std::string folded;
    if (name.starts_with(kelvin)) {
        folded = "k";
        name.remove_prefix(kelvin.size());
    }
    for (char c : name)
        folded.push_back(base::asciiLower(c));
    return folded == "key";
}

} // namespace

std::string offeredKey(std::string_view body) {
    boost::system::error_code ec;
    const boost::json::value document = boost::json::parse(body, ec);
    if (ec || !document.is_object()) return {};
    const boost::json::value* chosen = nullptr;
    for (const auto& member : document.get_object()) {
        if (isKeyName(member.key())) chosen = &member.value();
    }
    if (chosen == nullptr || !chosen->is_string()) return {};
    return std::string(chosen->get_string());
}

} // namespace vyn
