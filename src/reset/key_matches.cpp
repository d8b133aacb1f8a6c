#include "reset/key_matches.hpp"

#include "base/constant_time.hpp"
#include "core/user_dir.hpp"
#include "reset/installation_key.hpp"
#include "reset/normalised_key.hpp"

namespace vyn {
namespace {

bool matchesPlainKey(const std::string& keyFile, const PlainKey& plain, std::string_view offered) {
    const std::string installed = normalisedKey(plain.text);
    if (installed.empty()) return false;
    // The key stays in the clear only until the launcher first reads it. If the
    // verifier can't be written the plain file stays and the next check tries again.
    if (auto verifier = makeKeyVerifier(installed)) writeKeyVerifier(keyFile, *verifier);
    return base::equalsInConstantTime(normalisedKey(offered), installed);
}

bool matchesVerifier(const KeyVerifier& verifier, std::string_view offered) {
    const std::string normalised = normalisedKey(offered);
    // An empty offer is refused without spending a derivation on it.
    return !normalised.empty() && verifierAccepts(verifier, normalised);
}

} // namespace

bool plainKeysMatch(std::string_view offered, std::string_view installed) {
    return base::equalsInConstantTime(normalisedKey(offered), normalisedKey(installed));
}

bool keyMatchesFile(const std::string& keyFile, std::string_view offered) {
    const StoredKey stored = readStoredKey(keyFile);
    if (const auto* plain = std::get_if<PlainKey>(&stored)) {
        return matchesPlainKey(keyFile, *plain, offered);
    }
    if (const auto* verifier = std::get_if<KeyVerifier>(&stored)) {
        return matchesVerifier(*verifier, offered);
    }
    return false;
}

bool keyMatches(std::string_view offered) {
    return keyMatchesFile(userFile(kInstallationKeyFile), offered);
}

} // namespace vyn
