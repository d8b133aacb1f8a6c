// A kqueue holding the process's exit event: readable once that event is pending.
#include "core/child_exit.hpp"

#include <sys/event.h>
#include <unistd.h>

#include <cerrno>

namespace vyn {

std::error_code childExitDescriptor(pid_t pid, int& fd) {
    const int queue = ::kqueue();
    if (queue < 0) return {errno, std::generic_category()};
    struct kevent change {};
    EV_SET(&change, pid, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
    if (::kevent(queue, &change, 1, nullptr, 0, nullptr) < 0) {
        const int error = errno;
        ::close(queue);
        return {error, std::generic_category()};
    }
    fd = queue;
    return {};
}

} // namespace vyn
