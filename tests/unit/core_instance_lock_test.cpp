#include "core/instance_lock.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vyn::InstanceLock;
using vyn::test::TempDir;
using Attempt = InstanceLock::Attempt;

// Each open of the file is a holder of its own, as another process would be.
TEST(InstanceLock, OneHolderAtATimeUntilItLetsGo) {
    TempDir dir;
    const std::string path = dir / "instanta.lock";
    std::optional<InstanceLock> first, second;
    ASSERT_EQ(InstanceLock::tryTake(path, first), Attempt::taken);
    EXPECT_EQ(InstanceLock::tryTake(path, second), Attempt::heldElsewhere);
    EXPECT_FALSE(second);

    first->release();
    EXPECT_EQ(InstanceLock::tryTake(path, second), Attempt::taken);
    first.reset();
    std::optional<InstanceLock> third;
    EXPECT_EQ(InstanceLock::tryTake(path, third), Attempt::heldElsewhere);

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(InstanceLock, AHolderThatDiesLeavesNoLockBehind) {
    TempDir dir;
    const std::string path = dir / "instanta.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        std::optional<InstanceLock> lock;
        const bool taken = InstanceLock::tryTake(path, lock) == Attempt::taken;
        (void)::write(ready[1], taken ? "y" : "n", 1);
        ::pause(); // until killed, the lock held
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    std::optional<InstanceLock> lock;
    EXPECT_EQ(InstanceLock::tryTake(path, lock), Attempt::heldElsewhere);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(InstanceLock::tryTake(path, lock), Attempt::taken);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(InstanceLock, TheHoldersPortIsReadBackOnlyWhenWhole) {
    TempDir dir;
    const std::string path = dir / "instanta.lock";
    EXPECT_EQ(vyn::lockHolderPort(path), std::nullopt) << "no file";
    std::optional<InstanceLock> lock;
    ASSERT_EQ(InstanceLock::tryTake(path, lock), Attempt::taken);
    EXPECT_EQ(vyn::lockHolderPort(path), std::nullopt) << "nothing noted yet";
    lock->notePort(51234);
    EXPECT_EQ(vyn::lockHolderPort(path), 51234);
    lock->notePort(80); // a shorter port replaces the longer one whole
    EXPECT_EQ(vyn::lockHolderPort(path), 80);

    const struct {
        const char* text;
        std::optional<int> port;
    } cases[] = {{"", std::nullopt},      {"4790", std::nullopt},    {"47900\n", 47900},
                 {"abc\n", std::nullopt}, {"0\n", std::nullopt},     {"70000\n", std::nullopt},
                 {"-5\n", std::nullopt},  {"47900x\n", std::nullopt}};
    for (const auto& c : cases) {
        vyn::testing::writeFile(path, c.text);
        EXPECT_EQ(vyn::lockHolderPort(path), c.port) << '"' << c.text << '"';
    }
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileRunsUnguarded) {
    TempDir dir;
    std::optional<InstanceLock> lock;
    EXPECT_EQ(InstanceLock::tryTake(dir / "missing/instanta.lock", lock), Attempt::unavailable);
    EXPECT_FALSE(lock);
}

} // namespace
