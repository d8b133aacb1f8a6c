// Linux: the body goes from socket to pipe to socket with splice(2).
#include "http/body_splice.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vyn::http {
namespace {

constexpr int kPipeSize = 1 << 20;

class Pipe {
  public:
    Pipe() {
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
            return;
        }
        // A larger pipe moves more per call; the default size also works.
        const int size = ::fcntl(fds_[1], F_SETPIPE_SZ, kPipeSize);
        capacity_ = size > 0 ? static_cast<std::size_t>(size) : 64 * 1024;
    }
    ~Pipe() {
        if (fds_[0] >= 0) ::close(fds_[0]);
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool open() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    std::size_t capacity() const { return capacity_; }

  private:
    int fds_[2];
    std::size_t capacity_ = 0;
};

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

asio::awaitable<SpliceResult> spliceBody(tcp::socket& from, tcp::socket& to, std::uint64_t length) {
    Pipe pipe;
    if (!pipe.open()) co_return SpliceResult::unsupported;
    std::size_t inPipe = 0;
    bool movedAny = false;
    while (length > 0 || inPipe > 0) {
        if (length > 0 && inPipe < pipe.capacity()) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(length, pipe.capacity() - inPipe));
            const auto n = ::splice(from.native_handle(), nullptr, pipe.writeEnd(), nullptr, want,
                                    SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n > 0) {
                length -= static_cast<std::uint64_t>(n);
                inPipe += static_cast<std::size_t>(n);
                movedAny = true;
            } else if (n == 0) {
                co_return SpliceResult::fromFailed; // the sender closed before the end
            } else if (!wouldBlock()) {
                if (!movedAny && (errno == EINVAL || errno == ENOSYS))
                    co_return SpliceResult::unsupported;
                co_return SpliceResult::fromFailed;
            } else if (inPipe == 0) {
                auto [ec] = co_await from.async_wait(tcp::socket::wait_read,
                                                     asio::as_tuple(asio::use_awaitable));
                if (ec) co_return SpliceResult::fromFailed;
                continue;
            }
        }
        if (inPipe > 0) {
            // Whatever has arrived goes on at once.
            const auto n = ::splice(pipe.readEnd(), nullptr, to.native_handle(), nullptr, inPipe,
                                    SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n > 0) {
                inPipe -= static_cast<std::size_t>(n);
            } else if (n < 0 && wouldBlock()) {
                auto [ec] = co_await to.async_wait(tcp::socket::wait_write,
                                                   asio::as_tuple(asio::use_awaitable));
                if (ec) co_return SpliceResult::toFailed;
            } else {
                co_return SpliceResult::toFailed;
            }
        }
    }
    co_return SpliceResult::done;
}

} // namespace vyn::http
