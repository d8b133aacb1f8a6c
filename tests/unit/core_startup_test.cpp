#include "app/startup.hpp"
#include "core/messages.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>

namespace {

using vyn::test::TempDir;
using vyn::testing::readFile;
using vyn::testing::ScopedEnv;

// Sends standard error to a file until finish().
class CapturedStderr {
  public:
    explicit CapturedStderr(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStderr() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return readFile(path_);
    }

  private:
    std::string path_;
    int saved_ = -1;
};

int runLauncher(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return vyn::launcherMain(static_cast<int>(args.size()), argv.data());
}

TEST(Startup, UninstallAsFirstArgumentEndsBeforeAnythingHappens) {
    TempDir dir;
    const ScopedEnv user("VYN_USERDIR", dir / "user");
    EXPECT_EQ(runLauncher({"vyn-invoice", "--uninstall", "--anything"}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "user"));
}

TEST(Startup, MissingBackEndFilesAreJournaledAndReportedOnStandardErrorWhenHeadless) {
    TempDir dir;
    vyn::testing::writeFile(dir / "res/python/bin/python3", "#!/bin/sh\n");
    std::filesystem::permissions(dir / "res/python/bin/python3", std::filesystem::perms(0755));
    const ScopedEnv user("VYN_USERDIR", dir / "user");
    const ScopedEnv resources("VYN_RESOURCES", dir / "res");
    const ScopedEnv headless("VYN_NOUI", "1");
    const ScopedEnv port("VYN_PORT", "-1"); // no probe, and a system-picked port

    CapturedStderr captured(dir / "stderr");
    EXPECT_EQ(runLauncher({"vyn-invoice"}), 0);
    const std::string noPython(vyn::message("no_python"));
    EXPECT_EQ(captured.finish(), "VYN Invoice\n" + noPython + "\n");

    const std::string journal = readFile(dir / "user/jurnal.txt");
    EXPECT_TRUE(journal.ends_with("] eroare pornire: " + noPython + "\n")) << journal;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "user/server.log"));
}

} // namespace
