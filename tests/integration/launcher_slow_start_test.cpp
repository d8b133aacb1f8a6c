// A back-end that runs but never answers as the application: the launcher gives up
// after its readiness limit (40 s), stops it and points the user at server.log. Kept
// apart from the other start-up cases because it lasts that long.
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <thread>

namespace vyn::test {
namespace {

namespace fs = std::filesystem;

// The readiness limit, its last request and a loaded machine.
constexpr std::chrono::milliseconds kGiveUpLimit{70000};

// The private port named by the journal's start line; 0 when there is none.
unsigned short privatePortFrom(const std::string& journal) {
    const std::string marker = "server pornit pe portul ";
    const auto at = journal.find(marker);
    unsigned short port = 0;
    if (at != std::string::npos) {
        const char* begin = journal.data() + at + marker.size();
        std::from_chars(begin, journal.data() + journal.size(), port);
    }
    return port;
}

TEST(LauncherSlowStart, BackendWithTheWrongServerHeaderIsStoppedAndReported) {
    TempDir userDir;
    auto launcher =
        LauncherProcess::start(LaunchOptions{.userDir = userDir.path().string(),
                                             .port = "0",
                                             // Nine of the ten characters the launcher looks for.
                                             .env = {{"VYN_STANDIN_SERVER", "VYNInvoic"}}});
    ASSERT_TRUE(launcher);
    const auto ending = launcher->waitForEnd(kGiveUpLimit);
    ASSERT_TRUE(ending) << "the launcher did not give up";
    EXPECT_EQ(ending->exitStatus, 0);
    EXPECT_EQ(launcher->stdoutText(), "");

    const std::string journal = readFile(userDir.path() / "jurnal.txt");
    const auto lines = linesOf(journal);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with("] server oprit")) << journal;
    EXPECT_EQ(journal.find("app started on"), std::string::npos) << journal;
    const std::string serverLog = (userDir.path() / "server.log").string();
    EXPECT_NE(launcher->stderrText().find(serverLog), std::string::npos) << launcher->stderrText();

    // The back-end was killed, not left behind.
    const unsigned short privatePort = privatePortFrom(journal);
    ASSERT_NE(privatePort, 0) << journal;
    for (int i = 0; i < 250 && !refusesConnections(privatePort); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(refusesConnections(privatePort));
}

} // namespace
} // namespace vyn::test
