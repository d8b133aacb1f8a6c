#pragma once
// Which addresses belong in the application's windows, and which the system may open.
#include <optional>
#include <string>
#include <string_view>

namespace vyn::shell {

// An address's scheme, lower-cased, and its host when it has an authority (percent-decoded,
// letter case kept). None when the text does not read as an absolute URL.
struct AddressParts {
    std::string scheme;
    std::optional<std::string> host;
};
std::optional<AddressParts> addressParts(std::string_view url);

// Internal: the schemes about, blob and data, whose content the pages make themselves, and
// any scheme and port on the hosts exactly "127.0.0.1" or "localhost". No address is not
// internal; nor are other loopback addresses or file addresses.
bool isInternalAddress(const std::optional<std::string>& url);

// Whether an address may be handed to the user's browser or mail program: only http,
// https, mailto and tel, so that a link in a page never starts a local program or opens a
// local file.
bool isHandedToSystem(std::string_view url);

} // namespace vyn::shell
