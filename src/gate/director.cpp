#include "gate/director.hpp"

#include "core/token.hpp"
#include "gate/is_loopback.hpp"
#include "gate/launch_headers.hpp"

namespace vyn {

void director(bhttp::request_header<>& outgoing, const http::Exchange& incoming) {
    // erase() removes every field of that name in any letter case, so repeated
    // or oddly cased copies cannot slip past.
    outgoing.erase(kLaunchHeader);
    outgoing.set(kLaunchHeader, launchToken());
    outgoing.erase(kLocalHeader);
    outgoing.erase(kKeyOkHeader);
    if (isLoopback(incoming)) outgoing.set(kLocalHeader, "1");
    if (incoming.context.keyVerified) outgoing.set(kKeyOkHeader, "1");
}

} // namespace vyn
