// The launcher's hold on its own state: one copy per user folder whatever the
// timing, a back-end that is watched and started again, and files that stay the
// owner's.
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace vyn::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Masking with 07777 drops the file-type bits and keeps the permissions plus setuid, setgid and
// sticky, so a regular file with st_mode 0100600 yields 0600. A path that cannot be examined
// yields 0, which matches neither 0600 nor 0700, so a missing file fails the comparisons made with
// this result.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Waits, bounded, for `condition`; whether it came true.
bool eventually(const std::function<bool()>& condition, milliseconds limit = milliseconds(20000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it runs at least once, and a change that
    // comes during the last sleep is still seen. The limit bounds the polling, not the time one
    // call of the condition takes.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

// Whether a live process other than the (ended, unreaped) launcher is left in its
// group: a back-end that outlived it.
bool othersLiveInGroup(pid_t group) {
    if (!fs::is_directory("/proc")) return false; // nothing to look at here
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process directories have all-digit names. Others, such as "self" or "meminfo", must be
        // skipped here because std::stoi below would throw on them.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (std::stoi(name) == group) continue;
        // pid (comm) state ppid pgrp ...; the command name may hold anything but ')'.
        const std::string stat = readFile(entry.path() / "stat");
        // Searching from the end finds the parenthesis that closes the command name, since the
        // fields after it hold none. From "12 (a b) S 1 12" the part parsed is " S 1 12": state S,
        // parent 1, group 12.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        rest >> state >> parent >> processGroup;
        // State Z is a process that has ended and only waits to be reaped, so it does not count as
        // left behind.
        if (processGroup == group && state != 'Z') return true;
    }
    return false;
}

// The delayed back-end keeps the first start unfinished while the second arrives, so the two
// launchers compete for the same folder and port before either can serve.
TEST(LauncherLifecycle, TwoStartsRacingAgainstASlowBackendEndWithOneBackend) {
    TempDir userDir;
    // Both must ask for the same port, so it is one known beforehand.
    const ReservedPort reserved;
    const std::string port = reserved.text();
    const LaunchOptions options{
        .userDir = userDir.path().string(),
        .port = port,
        .env = {{"VYN_STANDIN_TEST", "1"}, {"VYN_STANDIN_READY_DELAY", "3"}}};
    auto first = LauncherProcess::start(options);
    auto second = LauncherProcess::start(options);
    ASSERT_TRUE(first && second);

    const std::string address = "http://127.0.0.1:" + port;
    // Either process may win, so the two lines are compared as a set. Two identical lines would
    // collapse into one element and fail against the two expected.
    const auto firstLine = first->readStdoutLine(kStartLimit);
    const auto secondLine = second->readStdoutLine(kStartLimit);
    ASSERT_TRUE(firstLine && secondLine) << first->stderrText() << second->stderrText();
    // Whichever got there first serves; the other hands over to it and ends.
    EXPECT_EQ((std::set<std::string>{*firstLine, *secondLine}),
              (std::set<std::string>{"VYN Invoice is running at " + address,
                                     "VYN Invoice is already running at " + address}));
    // Only the copy whose line says "already" is expected to end. The winner must keep running,
    // because the page is fetched from it below.
    LauncherProcess& handedOver =
        firstLine->find("already") != std::string::npos ? *first : *second;
    const auto ending = handedOver.waitForEnd(kQuickEnd);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->exitStatus, 0);

    const std::string journal = readFile(userDir.path() / "jurnal.txt");
    // Both launchers share this journal, so a count of one for each line shows that the losing
    // copy neither started a back-end nor announced itself as the application.
    EXPECT_EQ(countOf(journal, "server pornit pe portul"), 1u) << journal;
    EXPECT_EQ(countOf(journal, "app started on"), 1u) << journal;
    const auto page = fetch(static_cast<unsigned short>(std::stoi(port)),
                            makeRequest(bhttp::verb::get, "/", std::stoi(port)));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body().find("has recorded 1 start(s)"), std::string::npos)
        << "one database opened, once";
}

TEST(LauncherLifecycle, ABackendThatEndsAtOnceIsReportedWithoutWaitingItsLimitOut) {
    TempDir userDir;
    auto launcher = LauncherProcess::start(LaunchOptions{
        .userDir = userDir.path().string(), .port = "0", .env = {{"VYN_STANDIN_EXIT", "3"}}});
    ASSERT_TRUE(launcher);
    // Waiting only for kQuickEnd is the point of the test: a launcher that kept polling a dead
    // back-end until its readiness limit would miss it. The exit status is 0 even for a failed
    // start; the failure shows on standard error and in the journal.
    const auto ending = launcher->waitForEnd(kQuickEnd);
    ASSERT_TRUE(ending) << "the launcher waited for a back-end that had ended";
    EXPECT_EQ(ending->exitStatus, 0);
    EXPECT_EQ(launcher->stdoutText(), "");
    EXPECT_NE(launcher->stderrText().find((userDir.path() / "server.log").string()),
              std::string::npos)
        << launcher->stderrText();
    const std::string journal = readFile(userDir.path() / "jurnal.txt");
    // The trailing newline is part of the match, so that a status such as 31 cannot pass for 3.
    EXPECT_NE(journal.find("] server exited: exit status 3\n"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("app started on"), std::string::npos) << journal;
}

TEST(LauncherLifecycle, ABackendKilledWhileRunningIsStartedAgainOnTheSamePortAndToken) {
    RunningLauncher launcher;
    ASSERT_TRUE(launcher.ok());
    const auto before = launcher.backendInfo();
    ASSERT_TRUE(before);
    // Only the back-end is killed. The launcher has to notice the death itself and start a
    // replacement.
    ASSERT_EQ(::kill(before->pid, SIGKILL), 0);

    // Declared outside the lambda so that the last answer polled is still there for the
    // comparisons with the old back-end.
    std::optional<BackendInfo> after;
    ASSERT_TRUE(eventually([&] {
        after = launcher.backendInfo();
        // No answer counts as "not yet", which covers the gap between the two back-ends. A
        // different pid is what proves the restart, as port and token are meant to stay the same.
        return after && after->pid != before->pid;
    })) << readFile(launcher.journalPath());
    EXPECT_EQ(after->port(), before->port());
    EXPECT_EQ(after->envValue("VYN_LAUNCH_TOKEN"), before->envValue("VYN_LAUNCH_TOKEN"));
    EXPECT_EQ(after->envValue("VYN_DB"), before->envValue("VYN_DB"));

    const std::string journal = readFile(launcher.journalPath());
    EXPECT_NE(journal.find("] server exited: signal 9"), std::string::npos) << journal;
    // Counting the line together with the old port number gives 2 only if the original start and
    // the restart both used that port.
    EXPECT_EQ(countOf(journal, "server pornit pe portul " + std::to_string(before->port())), 2u)
        << journal;
    // The public port is asked last, to show that the launcher still answers its users after the
    // restart.
    const auto ping =
        fetch(launcher.port(), makeRequest(bhttp::verb::get, "/__ping", launcher.port()));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->body(), "vyn-invoice");
}

TEST(LauncherLifecycle, ABackendThatKeepsDyingEndsTheLauncherCleanlyWithNothingLeft) {
    TempDir userDir;
    auto launcher =
        LauncherProcess::start(LaunchOptions{.userDir = userDir.path().string(),
                                             .port = "0",
                                             .env = {{"VYN_STANDIN_EXIT_AFTER_READY", "7"}}});
    ASSERT_TRUE(launcher);
    const auto ending = launcher->waitForEnd(milliseconds(60000));
    ASSERT_TRUE(ending) << readFile(userDir.path() / "jurnal.txt");
    EXPECT_EQ(ending->exitStatus, 0);
    // Unlike a back-end that exits at once, this one becomes ready first, so the address is
    // printed before the failures begin.
    EXPECT_NE(launcher->stdoutText().find("VYN Invoice is running at"), std::string::npos);
    EXPECT_NE(launcher->stderrText().find((userDir.path() / "server.log").string()),
              std::string::npos)
        << launcher->stderrText();

    // The first start and three restarts, each ending the same way; then no more.
    const std::string journal = readFile(userDir.path() / "jurnal.txt");
    EXPECT_EQ(countOf(journal, "server pornit pe portul"), 4u) << journal;
    EXPECT_EQ(countOf(journal, "] server exited: exit status 7\n"), 4u) << journal;
    // Passing the launcher's pid as the group relies on the launcher leading its own process
    // group. The check is polled because a back-end may still be ending when the launcher is
    // already gone.
    EXPECT_TRUE(eventually([&] { return !othersLiveInGroup(launcher->pid()); }));
}

TEST(LauncherLifecycle, TheUserFolderAndItsLogsAreTheOwnersAndHoldNoSecret) {
    TempDir base;
    // Neither "made" nor the folder below it exists yet, so the launcher must create both levels,
    // and the mode checked later is one it chose. The name also puts a space in the path.
    const fs::path userDir = base.path() / "made" / "VYN Invoice";
    const ReservedPort lanPort;
    RunningLauncher launcher(
        LaunchOptions{.userDir = userDir.string(), .env = {{"VYN_LAN_PORT", lanPort.text()}}});
    ASSERT_TRUE(launcher.ok());
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    const std::string launchToken = info->envValue("VYN_LAUNCH_TOKEN");
    ASSERT_EQ(launchToken.size(), 32u);

    // Phone access on, so that the pairing token is saved and can be read back.
    auto request = makeRequest(bhttp::verb::post, "/__lan", launcher.port());
    request.set("X-VYN", "1");
    request.body() = R"({"enabled":true})";
    // Sets Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    ASSERT_TRUE(fetch(launcher.port(), std::move(request)));
    // The pairing token can be read only now, because switching phone access on is what saves it.
    const auto settings = boost::json::parse(readFile(userDir / "retea.json"));
    const std::string pairingToken(settings.at("token").as_string());
    // Both tokens in query strings, as pairing links and start addresses carry them.
    for (const std::string& target :
         {"/?pair=" + pairingToken, "/pair?t=" + pairingToken, "/echo?launch=" + launchToken}) {
        // Only the arrival of an answer matters here, not its status. These requests must precede
        // the reading of the logs, or there would be no token for the logs to leak.
        ASSERT_TRUE(fetch(launcher.port(), makeRequest(bhttp::verb::get, target, launcher.port())));
    }

    EXPECT_EQ(modeOf(userDir), 0700u);
    for (const char* file : {"jurnal.txt", "server.log", "instanta.lock", "retea.json"})
        EXPECT_EQ(modeOf(userDir / file), 0600u) << file;

    const std::string serverLog = readFile(userDir / "server.log");
    // Proves that the request carrying the launch token did reach the log. Without it, the absence
    // of the token below would show nothing.
    EXPECT_NE(serverLog.find("GET /echo"), std::string::npos) << "requests are logged";
    for (const auto& [name, text] :
         {std::pair{"journal", readFile(userDir / "jurnal.txt")},
          std::pair{"server.log", serverLog},
          std::pair{"standard output", launcher.process().stdoutText()}}) {
        EXPECT_EQ(text.find(launchToken), std::string::npos) << name;
        EXPECT_EQ(text.find(pairingToken), std::string::npos) << name;
    }
}

TEST(LauncherLifecycle, PhoneAccessSettingsThatCannotBeSavedShowInTheStatusAndJournal) {
    TempDir userDir;
    fs::create_directory(userDir.path() / "retea.json"); // nothing can replace a folder
    const ReservedPort lanPort;
    RunningLauncher launcher(LaunchOptions{.userDir = userDir.path().string(),
                                           .env = {{"VYN_LAN_PORT", lanPort.text()}}});
    ASSERT_TRUE(launcher.ok());
    auto request = makeRequest(bhttp::verb::post, "/__lan", launcher.port());
    request.set("X-VYN", "1");
    request.body() = R"({"enabled":true})";
    request.prepare_payload();
    const auto answer = fetch(launcher.port(), std::move(request));
    ASSERT_TRUE(answer);
    const auto status = boost::json::parse(answer->body()).as_object();
    EXPECT_EQ(status.at("enabled"), true) << "the setting applies all the same";
    // A non-zero port beside the error shows that a failed save does not undo the change for the
    // running launcher.
    EXPECT_NE(status.at("port"), 0);
    EXPECT_NE(std::string(status.at("error").as_string()).find("settings not saved"),
              std::string::npos)
        << answer->body();
    EXPECT_NE(readFile(launcher.journalPath()).find("] network access: settings not saved: "),
              std::string::npos);
}

#if defined(__linux__)
TEST(LauncherLifecycle, TheLauncherRaisesItsDescriptorLimitToTheHardLimit) {
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    // With a hard limit of 256 or less, the soft limit set below would equal it or exceed it, and
    // setrlimit rejects a soft limit above the hard one.
    if (ours.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit low = ours;
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so touching that would make the restore further down fail.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // The limit is put back right after the start, so the launcher keeps the low value it
    // inherited while later tests in this process do not.
    RunningLauncher launcher; // inherits the low soft limit
    ::setrlimit(RLIMIT_NOFILE, &ours);
    ASSERT_TRUE(launcher.ok());

    std::ifstream limits("/proc/" + std::to_string(launcher.process().pid()) + "/limits");
    std::string line;
    while (std::getline(limits, line) && !line.starts_with("Max open files")) {
    }
    // The three-word label is cut off first, since reading by words would otherwise return "Max"
    // and "open". From "Max open files 1024 4096 files" this leaves soft 1024 and hard 4096.
    std::istringstream words(line.substr(std::string("Max open files").size()));
    std::string soft, hard;
    words >> soft >> hard;
    EXPECT_EQ(soft, hard) << line;
    // The kernel writes an infinite limit as the word "unlimited", not as a number.
    EXPECT_EQ(hard, ours.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(ours.rlim_max));
}
#endif

} // namespace
} // namespace vyn::test
