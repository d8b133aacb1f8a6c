#include "base/close_on_exec.hpp"

#include <fcntl.h>

namespace vyn::base {

void closeOnExec(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFD);
    if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

} // namespace vyn::base
