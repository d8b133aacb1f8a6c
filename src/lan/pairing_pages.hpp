#pragma once
// The two documents the pairing gate writes itself.
#include <string>
#include <string_view>

namespace vyn {

// The web-app manifest for paired devices: compact JSON, no trailing newline, its
// start address carrying the pairing token so an installed app pairs itself again.
std::string pairingManifest(std::string_view token);

// The page shown to a device that has not been paired.
std::string_view notPairedPage();

// The short page that a GET on the pairing link carries beside its redirect.
std::string redirectPage(std::string_view location);

} // namespace vyn
