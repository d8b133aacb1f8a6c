#include "reset/installation_key.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
        if (content.size() > kMaxKeyFileBytes) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return content;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

StoredKey parseStoredKey(std::string_view content) {
    const std::string_view line = trimmed(content);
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
        content = readSmallFile(path);
    }
    if (!content) return {};
    return parseStoredKey(*content);
}

bool writeKeyVerifier(const std::string& path, const KeyVerifier& verifier) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp creates the file with mode 0600, so the verifier is never readable by others.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const std::string line = formatKeyVerifier(verifier) + "\n";
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, line) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace vyn
