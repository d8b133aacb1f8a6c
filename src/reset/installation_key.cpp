#include "reset/installation_key.hpp"

#include "base/file_io.hpp"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <mutex>
#include <optional>

namespace vyn {
namespace {

// A key file is one short line; anything far larger is not one.
constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

std::mutex& keyLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

StoredKey parseStoredKey(std::string_view content) {
    const std::string line = boost::algorithm::trim_copy_if(std::string(content),
                                                            boost::algorithm::is_any_of(" \t\r\n"));
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) return {};
    if (line.starts_with(kVerifierPrefix)) {
        if (auto verifier = parseKeyVerifier(line)) return *verifier;
        return {};
    }
    return PlainKey{std::string(line)};
}

StoredKey readStoredKey(const std::string& path) {
    std::optional<std::string> content;
    {
        std::lock_guard<std::mutex> hold(keyLock());
        content = base::readSmallFile(path, kMaxKeyFileBytes);
    }
    if (!content) return {};
    return parseStoredKey(*content);
}

bool writeKeyVerifier(const std::string& path, const KeyVerifier& verifier) {
    // Readable by the owner only, like the key it stands for.
    return !base::writeFileAtomically(path, formatKeyVerifier(verifier) + "\n");
}

} // namespace vyn
