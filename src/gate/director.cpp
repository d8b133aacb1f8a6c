#include "gate/director.hpp"

#include "core/token.hpp"
#include "gate/is_loopback.hpp"
#include "gate/launch_headers.hpp"

#include <algorithm>
#include <array>

namespace vyn {
namespace {

char foldedNameChar(char c) {
    if (c == '_') return '-';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameFoldedName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldedNameChar(x) == foldedNameChar(y);
           });
}

} // namespace

bool nameLooksLikeStamp(std::string_view name) {
    static constexpr std::array kStamps{kLaunchHeader, kLocalHeader, kKeyOkHeader};
    return std::any_of(kStamps.begin(), kStamps.end(),
                       [name](std::string_view stamp) { return sameFoldedName(name, stamp); });
}

void director(http::OutgoingFields& outgoing, const http::Exchange& incoming) {
    // Every copy goes, in any letter case and with '_' for '-': servers that turn
    // header names into CGI-style variables read X_VYN_Local as X-VYN-Local.
    outgoing.drop(nameLooksLikeStamp);
    outgoing.set(kLaunchHeader, launchToken());
    if (isLoopback(incoming)) outgoing.set(kLocalHeader, "1");
    if (incoming.context.keyVerified) outgoing.set(kKeyOkHeader, "1");
}

} // namespace vyn
