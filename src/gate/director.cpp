#include "gate/director.hpp"

#include "base/ascii_case.hpp"
#include "core/token.hpp"
#include "http/is_loopback.hpp"
#include "http/launch_headers.hpp"

#include <algorithm>
#include <array>

namespace vyn {
namespace {

char foldedNameChar(char c) {
    return c == '_' ? '-' : base::asciiLower(c);
}

bool sameFoldedName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldedNameChar(x) == foldedNameChar(y);
           });
}

} // namespace

bool nameLooksLikeStamp(std::string_view name) {
    static constexpr std::array kStamps{http::kLaunchHeader, http::kLocalHeader,
                                        http::kKeyOkHeader};
    return std::any_of(kStamps.begin(), kStamps.end(),
                       [name](std::string_view stamp) { return sameFoldedName(name, stamp); });
}

void director(http::OutgoingFields& outgoing, const http::Exchange& incoming) {
    // Every copy goes, in any letter case and with '_' for '-': servers that turn
    // header names into CGI-style variables read X_VYN_Local as X-VYN-Local.
    outgoing.drop(nameLooksLikeStamp);
    outgoing.set(http::kLaunchHeader, launchToken());
    if (http::isLoopback(incoming)) outgoing.set(http::kLocalHeader, "1");
    if (incoming.context.keyVerified) outgoing.set(http::kKeyOkHeader, "1");
}

} // namespace vyn
