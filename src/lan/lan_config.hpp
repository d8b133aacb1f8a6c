#pragma once
// The phone-access settings and their file, retea.json.
#include <boost/system/result.hpp>

#include <string>
#include <string_view>

namespace vyn {

struct LanConfig {
    bool enabled = false;
    std::string token; // the pairing token
};

// Applies the members of `json` to `config`: names matched without regard to case,
// other members ignored, a member of the wrong type skipped. Text that is not
// valid JSON, or not an object, changes nothing.
void decodeLanConfig(std::string_view json, LanConfig& config);

// {"enabled":…,"token":"…"}: compact, in that order, no trailing newline.
std::string encodeLanConfig(const LanConfig& config);

// Reads the file at `path` into `config`; a missing or unreadable file changes nothing.
void readLanConfigFile(const std::string& path, LanConfig& config);

// Replaces the file at `path` as a whole (a temporary file in the same folder,
// then a rename), so a crash or a full disk never leaves half a file behind. A new
// file is 0600; an existing one keeps its permission bits. On failure, the
// system's error.
boost::system::result<void> writeLanConfigFile(const std::string& path, const LanConfig& config);

// Whether `text` has the shape of a token: 32 lower-case hexadecimal characters.
bool looksLikeToken(std::string_view text);

} // namespace vyn
