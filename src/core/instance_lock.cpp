#include "core/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace vyn {

InstanceLock::Attempt InstanceLock::tryTake(const std::string& path,
                                            std::optional<InstanceLock>& lock) {
    // Close-on-exec, and the back-end inherits no descriptor anyway: a back-end that
    // outlived us must not keep the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Attempt::unavailable;
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Attempt::heldElsewhere : Attempt::unavailable;
    }
    lock.emplace(InstanceLock(fd));
    return Attempt::taken;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

InstanceLock::~InstanceLock() {
    release();
}

void InstanceLock::notePort(int port) {
    if (fd_ < 0) return;
    // Written whole with one call at offset 0; a reader meanwhile sees the old text,
    // none, or this, and waits on when it finds no port.
    const std::string text = std::to_string(port) + "\n";
    if (::ftruncate(fd_, 0) != 0) return;
    (void)::pwrite(fd_, text.data(), text.size(), 0);
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing the last descriptor of the open file releases the lock
    fd_ = -1;
}

std::optional<int> lockHolderPort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[16];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    int port = 0;
    const auto [end, error] = std::from_chars(text, text + n, port);
    if (error != std::errc() || end == text || end == text + n || *end != '\n' || port <= 0 ||
        port > 65535)
        return std::nullopt;
    return port;
}

} // namespace vyn
