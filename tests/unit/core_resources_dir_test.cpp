#include "core/resources_dir.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

namespace {

using vyn::test::TempDir;

struct ResourcesCase {
    std::string executable;
    std::optional<std::string> startCwd;
    std::optional<std::string> env;
    std::string expected;
};

TEST(ResourcesDir, FromTheExecutablesPathOrTheEnvironment) {
    const std::optional<std::string> none;
    const ResourcesCase cases[] = {
        {"/no/such/X.app/Contents/MacOS/vyn", none, none, "/no/such/X.app/Contents/Resources"},
        {"/no/such/build/bin/vyn", none, none, "/no/such/build/Resources"},
        {"./vyn", "/no/such/start", none, "/no/such/Resources"},
        {"bin/vyn", "/no/such/start", none, "/no/such/start/Resources"},
        {"../x/bin/vyn", "/no/such/start", none, "/no/such/x/Resources"},
        {"bin/vyn", none, none, "Resources"},
        {"./vyn", none, none, "../Resources"},
        {"/no/such/bin/vyn", none, "/not/there//either/", "/not/there//either/"},
        {"/no/such/bin/vyn", none, "relative", "relative"},
        {"/no/such/bin/vyn", none, "", "/no/such/Resources"},
    };
    for (const ResourcesCase& c : cases) {
        EXPECT_EQ(vyn::resourcesDirFrom(c.executable, c.startCwd, c.env), c.expected)
            << c.executable << " cwd=" << c.startCwd.value_or("-")
            << " env=" << c.env.value_or("-");
    }
}

TEST(ResourcesDir, SymbolicLinksToTheExecutableAreFollowed) {
    TempDir dir;
    const std::string real = std::filesystem::canonical(dir.path()).string();
    vyn::testing::writeFile(dir / "X.app/Contents/MacOS/vyn", "");
    std::filesystem::create_directories(dir / "elsewhere");
    std::filesystem::create_symlink(dir / "X.app/Contents/MacOS/vyn", dir / "elsewhere/vyn");
    EXPECT_EQ(vyn::resourcesDirFrom(dir / "elsewhere/vyn", std::nullopt, std::nullopt),
              real + "/X.app/Contents/Resources");
    EXPECT_EQ(vyn::resourcesDirFrom("./elsewhere/vyn", dir.path(), std::nullopt),
              real + "/X.app/Contents/Resources");
}

#if defined(__linux__)
TEST(ResourcesDir, RunningBinaryFindsResourcesBesideItsFolder) {
    const vyn::testing::ScopedEnv unset("VYN_RESOURCES", std::nullopt);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string expected =
        (std::filesystem::path(self).parent_path().parent_path() / "Resources").string();
    EXPECT_EQ(vyn::resourcesDir(), expected);
}
#endif

} // namespace
