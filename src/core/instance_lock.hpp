#pragma once
// One copy per user folder: an exclusive advisory lock on a file in it, held for
// the life of the process. The system releases it when the process ends, however it
// ends, so a crash never leaves a stale lock behind. The holder notes its public
// port in the file, so that a later start can find it before it answers.
#include <optional>
#include <string>

namespace vyn {

class InstanceLock {
  public:
    enum class Attempt {
        taken,         // this process holds the lock
        heldElsewhere, // another process holds it: that one is the running copy
        unavailable,   // the file can't be opened or locked at all; run unguarded
    };

    // Tries once, without waiting, to lock the file at `path` (made 0600 when missing).
    static Attempt tryTake(const std::string& path, std::optional<InstanceLock>& lock);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    ~InstanceLock();

    // Notes the public port for starts that find the lock held; failures are ignored.
    void notePort(int port);
    // Lets go before the process ends, for a start that has failed: a start that waits
    // for this copy can then try on its own instead of waiting for nothing.
    void release();

  private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The public port that the holder of the lock at `path` has noted; none when the
// file holds none (yet).
std::optional<int> lockHolderPort(const std::string& path);

} // namespace vyn
