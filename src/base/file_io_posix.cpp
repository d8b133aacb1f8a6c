#include "base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vyn::base {
namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::error_code lastError() {
    // A write that made no progress leaves errno as it was; it still failed.
    return {errno != 0 ? errno : EIO, std::system_category()};
}

} // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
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
        if (content.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return content;
}

std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                    AtomicWriteOptions options) {
    mode_t mode = options.mode;
    struct stat existing {};
    if (options.keepExistingMode && ::stat(path.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    std::string temporary = path.string() + ".XXXXXX";
    errno = 0;
    const int fd = ::mkstemp(temporary.data()); // created 0600, whatever the umask
    if (fd < 0) return lastError();
    std::error_code error;
    errno = 0;
    if ((mode != 0600 && ::fchmod(fd, mode) != 0) || !writeAll(fd, content) || ::fsync(fd) != 0)
        error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = lastError();
    if (error) ::unlink(temporary.c_str());
    return error;
}

} // namespace vyn::base
