#include "core/child_exit.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that waits until the test closes its end of a pipe, then exits with `status`.
struct WaitingChild {
    pid_t pid = -1;
    int release = -1;

    explicit WaitingChild(int status) {
        int ends[2];
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::close(ends[1]);
            char byte;
            while (::read(ends[0], &byte, 1) > 0) {
            }
            ::_exit(status);
        }
        ::close(ends[0]);
        release = ends[1];
    }
    ~WaitingChild() {
        if (release >= 0) ::close(release);
        if (pid > 0) ::waitpid(pid, nullptr, WNOHANG);
    }
    void letEnd() {
        ::close(release);
        release = -1;
    }
};

bool readableWithin(int fd, int milliseconds) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, milliseconds) == 1 && (watched.revents & POLLIN) != 0;
}

TEST(ChildExit, DescriptorBecomesReadableOnlyOnceTheChildEndsAndItsStatusIsCollected) {
    WaitingChild child(3);
    ASSERT_GT(child.pid, 0);
    int fd = -1;
    ASSERT_FALSE(vyn::childExitDescriptor(child.pid, fd));
    EXPECT_FALSE(readableWithin(fd, 0));
    int status = 0;
    EXPECT_FALSE(vyn::collectExitStatus(child.pid, status)) << "it still runs";

    child.letEnd();
    EXPECT_TRUE(readableWithin(fd, 10000));
    ASSERT_TRUE(vyn::collectExitStatus(child.pid, status));
    EXPECT_EQ(vyn::describeExit(status), "exit status 3");
    EXPECT_FALSE(vyn::collectExitStatus(child.pid, status)) << "collected once only";
    ::close(fd);
}

TEST(ChildExit, AChildThatEndedBeforeTheWatchBeganIsSeenAtOnce) {
    WaitingChild child(0);
    ASSERT_GT(child.pid, 0);
    ::kill(child.pid, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, child.pid, &info, WEXITED | WNOWAIT), 0); // ended, not collected
    int fd = -1;
    ASSERT_FALSE(vyn::childExitDescriptor(child.pid, fd));
    EXPECT_TRUE(readableWithin(fd, 10000));
    int status = 0;
    ASSERT_TRUE(vyn::collectExitStatus(child.pid, status));
    EXPECT_EQ(vyn::describeExit(status).rfind("signal 9", 0), 0u) << vyn::describeExit(status);
    ::close(fd);
}

TEST(ChildExit, StatusDescriptions) {
    EXPECT_EQ(vyn::describeExit(0), "exit status 0");
    EXPECT_EQ(vyn::describeExit(7 << 8), "exit status 7");
    EXPECT_EQ(vyn::describeExit(SIGSEGV), "signal 11 (" + std::string(::strsignal(SIGSEGV)) + ")");
}

} // namespace
