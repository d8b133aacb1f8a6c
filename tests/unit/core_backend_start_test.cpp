#include "core/backend_launch.hpp"
#include "core/build_platform.hpp"
#include "core/messages.hpp"
#include "core/supervisor.hpp"
#include "core/token.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace {

using vyn::test::TempDir;
using vyn::testing::readFile;
using vyn::testing::ScopedCwd;
using vyn::testing::ScopedEnv;
using vyn::testing::writeFile;

// Stands in for the interpreter: records how it was started, writes to both
// output streams, then waits to be killed (exec keeps the recorded pid).
constexpr const char* kFakeInterpreter = R"(#!/bin/sh
d="$VYN_TEST_DUMP"
printf '%s\n' "$0" "$@" > "$d/argv"
pwd -P > "$d/cwd"
cat /proc/$$/environ > "$d/environ"
echo $$ > "$d/pid"
for f in /proc/$$/fd/*; do readlink "$f"; done > "$d/fds"
echo out-line
echo err-line >&2
: > "$d/done"
exec sleep 30
)";

void makeResources(const std::string& root, bool interpreter, bool script) {
    if (interpreter) {
        writeFile(root + "/python/bin/python3", kFakeInterpreter);
        std::filesystem::permissions(root + "/python/bin/python3", std::filesystem::perms(0755));
    }
    if (script) writeFile(root + "/app/run.py", "# never run by the fake interpreter\n");
    std::filesystem::create_directories(root + "/app");
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

int countOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

struct StopAtEnd {
    ~StopAtEnd() { vyn::stopServer(); }
};

// A user folder and a resources folder, both relative to a fresh working directory.
class BackendStart : public ::testing::Test {
  protected:
    TempDir dir;
    std::string root = std::filesystem::canonical(dir.path()).string();
    ScopedCwd cwd{dir.path()};
    ScopedEnv userDir{"VYN_USERDIR", "user"};
    ScopedEnv resources{"VYN_RESOURCES", "res"};
    ScopedEnv dump{"VYN_TEST_DUMP", root};
    std::string journal = root + "/user/jurnal.txt";
    std::string serverLog = root + "/user/server.log";
};

TEST_F(BackendStart, RunsTheInterpreterWithTheFixedCommandLineFolderAndEnvironment) {
    makeResources(root + "/res", true, true);
    writeFile(serverLog, "output of an earlier run\n");
    const ScopedEnv presetDb("VYN_DB", "/somewhere/else.db");
    const ScopedEnv inherited("VYN_TEST_MARK", "kept");
    const StopAtEnd stop;
    // Opened without close-on-exec, as some of our descriptors are.
    const int ours = ::open((root + "/not-for-the-child").c_str(), O_WRONLY | O_CREAT, 0644);

    ASSERT_EQ(vyn::startServer(45678, 47999), std::nullopt);
    ::close(ours);
    ASSERT_TRUE(waitForFile(root + "/done"));
    EXPECT_EQ(readFile(root + "/fds").find("not-for-the-child"), std::string::npos);

    const std::vector<std::string> expectedArgs = {root + "/res/python/bin/python3",
                                                   "-B",
                                                   "-E",
                                                   "-s",
                                                   root + "/res/app/run.py",
                                                   "--host",
                                                   "127.0.0.1",
                                                   "--port",
                                                   "45678"};
    EXPECT_EQ(split(readFile(root + "/argv"), '\n'), expectedArgs);
    EXPECT_EQ(readFile(root + "/cwd"), root + "/res/app\n");

    const std::vector<std::string> env = split(readFile(root + "/environ"), '\0');
    ASSERT_GE(env.size(), 9u);
    const std::vector<std::string> lastEight(env.end() - 8, env.end());
    const std::vector<std::string> expectedEntries = {"VYN_DB=" + root + "/user/facturare.db",
                                                      "VYN_PARENT_PID=" +
                                                          std::to_string(::getpid()),
                                                      "VYN_LAUNCH_TOKEN=" + vyn::launchToken(),
                                                      "VYN_COOKIE_PORT=47999",
                                                      "VYN_BASE_URL=http://localhost:47999",
                                                      "PYTHONDONTWRITEBYTECODE=1",
                                                      "PYTHONUTF8=1",
                                                      "PYTHONIOENCODING=utf-8"};
    EXPECT_EQ(lastEight, expectedEntries);
    std::map<std::string, int> names;
    for (const std::string& entry : env)
        ++names[entry.substr(0, entry.find('='))];
    for (const auto& [name, count] : names)
        EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(names.count("VYN_TEST_MARK"), 1u);

    EXPECT_EQ(readFile(serverLog), "out-line\nerr-line\n");
    const std::string started = std::string("server pornit pe portul 45678 (") + vyn::kBuildOS +
                                "/" + vyn::kBuildArch + ")\n";
    EXPECT_TRUE(readFile(journal).ends_with(started)) << readFile(journal);

    const pid_t pid = std::stoi(readFile(root + "/pid"));
    vyn::stopServer();
    vyn::stopServer();
    EXPECT_EQ(countOf(readFile(journal), "server oprit\n"), 1);
    // Killed and collected: no zombie keeps the pid.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone);
}

TEST_F(BackendStart, ServerLogThatCannotBeOpenedOnlyDiscardsTheOutput) {
    makeResources(root + "/res", true, true);
    std::filesystem::create_directories(serverLog); // a folder in the file's place
    const StopAtEnd stop;
    ASSERT_EQ(vyn::startServer(45678, 47999), std::nullopt);
    EXPECT_TRUE(waitForFile(root + "/done"));
    EXPECT_TRUE(std::filesystem::is_directory(serverLog));
}

TEST_F(BackendStart, MissingFilesFailWithTheNoPythonTextAndTouchNothing) {
    for (const bool interpreter : {false, true}) {
        SCOPED_TRACE(interpreter ? "script missing" : "interpreter missing");
        std::filesystem::remove_all(root + "/res");
        makeResources(root + "/res", interpreter, !interpreter);
        writeFile(serverLog, "keep me\n");
        EXPECT_EQ(vyn::startServer(45678, 47999), std::string(vyn::message("no_python")));
        EXPECT_EQ(readFile(serverLog), "keep me\n");
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_FALSE(std::filesystem::exists(root + "/done"));
    }
}

TEST_F(BackendStart, ProcessThatCannotBeStartedReportsTheSystemsError) {
    makeResources(root + "/res", true, true);
    std::filesystem::permissions(root + "/res/python/bin/python3", std::filesystem::perms(0644));
    EXPECT_EQ(vyn::startServer(45678, 47999), std::string(std::strerror(EACCES)));
    vyn::stopServer(); // nothing was recorded, so nothing is written
    EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(BackendStart, StopBeforeAnyStartWritesNothing) {
    vyn::stopServer();
    EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST(BackendEnvironment, EachNameOnceWithOurEntriesLast) {
    EXPECT_EQ(vyn::mergeEnvironment({"A=1", "B=2", "A=3", "VYN_DB=old", "ODD", "E="},
                                    {"VYN_DB=new", "D=4"}),
              (std::vector<std::string>{"B=2", "A=3", "ODD", "E=", "VYN_DB=new", "D=4"}));
}

} // namespace
