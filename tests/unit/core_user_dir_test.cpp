#include "core/user_dir.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace {

using vyn::test::TempDir;
using vyn::testing::ScopedCwd;
using vyn::testing::ScopedEnv;

TEST(UserDir, ChosenFolderIsReturnedUnchangedAndCreated) {
    TempDir dir;
    const ScopedCwd cwd(dir.path());
    const ScopedEnv chosen("VYN_USERDIR", "relative/dir/");
    EXPECT_EQ(vyn::userDir(), "relative/dir/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "relative/dir"));
    EXPECT_EQ(vyn::userFile("jurnal.txt"), "relative/dir/jurnal.txt");
}

#if defined(__APPLE__)
TEST(UserDir, DefaultIsTheApplicationSupportFolderUnderHome) {
    TempDir dir;
    const ScopedEnv empty("VYN_USERDIR", "");
    const ScopedEnv home("HOME", dir.path());
    const std::string expected = dir / "Library/Application Support/VYN Invoice";
    const mode_t oldMask = ::umask(0);
    const std::string got = vyn::userDir();
    ::umask(oldMask);
    EXPECT_EQ(got, expected);
    // The folders above it are ordinary; the user folder is its owner's alone.
    EXPECT_EQ(std::filesystem::status(dir / "Library").permissions(), std::filesystem::perms(0755));
    EXPECT_EQ(std::filesystem::status(expected).permissions(), std::filesystem::perms(0700));
}
#else
TEST(UserDir, DefaultIsTheXdgDataFolder) {
    TempDir dir;
    const ScopedEnv empty("VYN_USERDIR", "");
    const ScopedEnv home("HOME", dir / "home");
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    const Case cases[] = {
        {dir / "data", dir / "data/VYN Invoice"},
        {dir / "data/", dir / "data/VYN Invoice"},
        // Unset, empty or relative: the XDG default under HOME.
        {std::nullopt, dir / "home/.local/share/VYN Invoice"},
        {"", dir / "home/.local/share/VYN Invoice"},
        {"relative/data", dir / "home/.local/share/VYN Invoice"},
    };
    for (const Case& c : cases) {
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(vyn::userDir(), c.expected) << c.dataHome.value_or("(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
    }
}
#endif
TEST(UserDir, WithoutHomeTheTemporaryFolderIsUsed) {
    TempDir dir;
    const ScopedEnv unset("VYN_USERDIR", std::nullopt);
    const ScopedEnv home("HOME", "");
    const ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    {
        const ScopedEnv tmp("TMPDIR", dir.path().string() + "/");
        EXPECT_EQ(vyn::userDir(), dir / "VYN Invoice");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "VYN Invoice"));
    }
    const ScopedEnv tmp("TMPDIR", "");
    const bool existed = std::filesystem::exists("/tmp/VYN Invoice");
    EXPECT_EQ(vyn::userDir(), "/tmp/VYN Invoice");
    EXPECT_TRUE(std::filesystem::is_directory("/tmp/VYN Invoice"));
    if (!existed) std::filesystem::remove("/tmp/VYN Invoice");
}

TEST(UserDir, UncreatableFolderIsStillReturned) {
    TempDir dir;
    vyn::testing::writeFile(dir / "file", "not a folder");
    const ScopedEnv chosen("VYN_USERDIR", dir / "file/below");
    EXPECT_EQ(vyn::userDir(), dir / "file/below");
}

} // namespace
